#pragma once

// The references of a part list, to tell duplicate parts and pins of parts
// the list lacks. Most references are one ASCII letter and a number (R12,
// C3, U7): those are one bit each in a bitmap per letter, a few hundred KiB
// for all of them at a million parts. Every other reference (TP12, U1-A,
// R012, GND), and a number too large for the part list's size, is kept
// whole in a hash set.
//
// The checks look up every part and every pin on the converting thread:
// one letter and a number costs a few dozen instructions, read eight bytes
// at a time, and a bit of a bitmap that stays in the processor's cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class ReferenceSet {
 public:
  // Sizes the bitmaps for a part list of about `parts` references: numbers
  // up to a small multiple of it go into them, larger ones into the hash
  // set. Call before the first Insert(), if at all. The count comes from the
  // file, which may be wrong: a count too small only sends more references
  // to the hash set, one too large is capped.
  void SizeFor(std::size_t parts);
  // False when `reference` was already there.
  bool Insert(std::string_view reference) {
    if (std::optional<bool> fresh = InsertIfUsual(reference)) return *fresh;
    return others_.Insert(reference);
  }
  bool Contains(std::string_view reference) const {
    if (std::optional<bool> found = ContainsIfUsual(reference)) return *found;
    return others_.Contains(reference);
  }
  // Insert() and Contains() for a reference the bitmaps hold: one letter and
  // a number, which then holds no blank, no dot and no control byte. Nothing
  // for any other reference, which the caller then looks at more closely.
  // Inline: the checks call them for every part and every pin.
  std::optional<bool> InsertIfUsual(std::string_view reference) {
    unsigned char letter;
    std::uint32_t number;
    if (!SplitUsual(reference, letter, number) || number >= bitmapRoom_) return std::nullopt;
    std::vector<std::uint64_t>& bits = bitmaps_[letter];
    std::size_t word = number / 64;
    if (word >= bits.size()) Widen(bits, word);
    std::uint64_t bit = std::uint64_t{1} << (number % 64);
    bool fresh = (bits[word] & bit) == 0;
    bits[word] |= bit;
    return fresh;
  }
  std::optional<bool> ContainsIfUsual(std::string_view reference) const {
    unsigned char letter;
    std::uint32_t number;
    if (!SplitUsual(reference, letter, number) || number >= bitmapRoom_) return std::nullopt;
    const std::vector<std::uint64_t>& bits = bitmaps_[letter];
    std::size_t word = number / 64;
    return word < bits.size() && (bits[word] >> (number % 64) & 1) != 0;
  }
  // A reference of the set equal to `reference` but for ASCII letter case;
  // empty when there is none. Slow: for the few references warned about.
  std::string SameButForCase(std::string_view reference) const;

  // Numbers below this go into the bitmaps whatever the part list's size
  // (8 KiB a letter at most): a board numbered by sheet (R101, R1204) keeps
  // its references there.
  static constexpr std::uint32_t kLeastBitmapRoom = std::uint32_t{1} << 16;
  // And never numbers from this on (256 KiB a letter).
  static constexpr std::uint32_t kMostBitmapRoom = std::uint32_t{1} << 21;

 private:
  // A letter and a number without a leading zero ("R0" but not "R01", which
  // a reader takes for another part than "R1"), of at most seven digits;
  // false for any other shape. The digits are checked and read eight bytes
  // at a time.
  static bool SplitUsual(std::string_view reference, unsigned char& letter, std::uint32_t& number) {
    std::size_t size = reference.size();
    if (size < 2 || size > 8) return false;
    std::uint64_t word = LoadUpTo8(reference.data(), size);
    letter = static_cast<unsigned char>(word);
    std::size_t digits = size - 1;
    if (static_cast<unsigned char>((letter | 0x20) - 'a') >= 26 || (reference[1] == '0' && digits > 1)) return false;
    // The digits' values, the first one highest, after leading zeros.
    std::uint64_t values = ((word >> 8) ^ 0x3030303030303030u) << (8 * (8 - digits));
    // A byte above 9 carries into its high bit once 0x76 is added.
    if (((values + 0x7676767676767676u) | values) & 0x8080808080808080u) return false;
    values = values * 10 + (values >> 8);
    values = (((values & 0x000000FF000000FFu) * 0x000F424000000064u) +
              (((values >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
    number = static_cast<std::uint32_t>(values);
    return true;
  }
  // The first `size` bytes (at most 8) of `bytes` in a little-endian word,
  // zeros above: a few loads that overlap, never past the end.
  static std::uint64_t LoadUpTo8(const char* bytes, std::size_t size) {
    if (size >= 4) {
      std::uint32_t low, high;
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + size - 4, 4);
      return low | std::uint64_t{high} << (8 * (size - 4));
    }
    if (size == 0) return 0;
    auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * at); };
    return byte(0) | byte(size / 2) | byte(size - 1);
  }
  // Makes `bits` hold word `word`.
  static void Widen(std::vector<std::uint64_t>& bits, std::size_t word);

  // Open addressing in slots of 16 bytes that hold a reference of up to 15
  // bytes themselves: a lookup reads one slot, and no allocation is made
  // for a reference. Longer ones are kept apart, their slot holding an index.
  class Others {
   public:
    bool Insert(std::string_view reference);
    bool Contains(std::string_view reference) const;
    template <typename Visit>
    void ForEach(Visit&& visit) const {
      for (const Slot& slot : slots_) {
        if (slot.Length() != kUnused) visit(KeyOf(slot));
      }
    }

   private:
    static constexpr std::uint8_t kUnused = 0xFF;
    static constexpr std::uint8_t kLong = 0xFE;
    static constexpr std::size_t kInline = 15;
    // A reference's bytes, zeros, and in the last byte its length: what a
    // probe makes of a reference too, so that a lookup compares two words.
    // A longer one has kLong there and its index in long_ as `low`.
    struct Slot {
      std::uint64_t low = 0;
      std::uint64_t high = std::uint64_t{kUnused} << 56;
      std::uint8_t Length() const { return static_cast<std::uint8_t>(high >> 56); }
    };
    static Slot Probe(std::string_view reference);
    static std::size_t Hash(std::string_view reference, const Slot& probe);
    std::string_view KeyOf(const Slot& slot) const;
    // The slot that holds `reference`, or the unused one where it would go.
    std::size_t Find(std::string_view reference, const Slot& probe, std::size_t hash) const;
    void Grow();

    std::vector<Slot> slots_;
    std::vector<std::string> long_;
    std::size_t count_ = 0;
  };

  std::array<std::vector<std::uint64_t>, 128> bitmaps_;  // by letter
  std::uint32_t bitmapRoom_ = kLeastBitmapRoom;
  Others others_;
};

}  // namespace korvane
