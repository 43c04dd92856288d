#pragma once

// The references of a part list, to tell duplicate parts and pins of parts
// the list lacks. Most references are one upper-case ASCII letter and a
// number (R12, C3, U7): those are one bit each in a bitmap per letter, a few
// hundred KiB for all of them at a million parts. Every other reference
// (TP12, U1-A, R012, GND, r12), and a number too large for the part list's
// size, is kept whole in a hash set.
//
// The checks look up every part and every pin on the converting thread, so
// the usual lookups are inline: one letter and a number, or a reference of
// up to 15 bytes, is read eight bytes at a time and costs a few dozen
// instructions. At a million parts in any order the set no longer fits in
// the processor's caches, and a lookup that waits for memory costs more
// than all the rest of a pin's checks: a lookup can be split in two, so
// that those of many pins wait for memory together (Locate()).

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "UWordBytes.h"

namespace korvane {

class ReferenceSet {
 public:
  // Sizes the bitmaps for a part list of about `parts` references: numbers
  // up to a small multiple of it go into them, larger ones into the hash
  // set. Call before the first Insert(), if at all. The count comes from the
  // file, which may be wrong: a count too small only sends more references
  // to the hash set, one too large is capped.
  void SizeFor(std::size_t parts);

  // A reference as a lookup needs it, worked out by Locate(): its letter and
  // number for the bitmaps, else its bytes and hash for the others. It holds
  // the whole reference (TextOf()), so that the lookup can come after the
  // line it was read from is gone.
  struct Place {
    // The others' slot words: the reference's bytes, zeros, and in the last
    // byte its length.
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t hash = 0;
    std::uint32_t number = 0;  // or the letter and the number
    unsigned char letter = 0;
    bool usual = false;
  };
  // Works out `place` and starts bringing the memory its lookup reads into
  // the processor's cache; false, and nothing started, for a reference of
  // more than 15 bytes, which only the other calls take. Good until the
  // next Insert().
  bool Locate(std::string_view reference, Place& place) const {
    std::size_t size = reference.size();
    if (size <= 8) return LocateWord(LoadUpTo8(reference.data(), size), size, place);
    if (size > Others::kInline) return false;
    place.usual = false;
    Others::Probe(reference, place);
    others_.Prefetch(place.hash);
    return true;
  }
  // Locate() for a reference of up to 8 bytes, the low `size` bytes of
  // `word` (the bytes above them are any): the caller that holds the first
  // word of a line reads the reference off it, with no load of its own.
  bool LocateWord(std::uint64_t word, std::size_t size, Place& place) const {
    // A number of more digits than the room's goes to the others unread.
    // Worked out before it is stored: a byte stored may be any byte, the
    // letter read back after it.
    unsigned char letter;
    std::uint32_t number;
    bool usual = size <= bitmapRoomSize_ && SplitUsual(word, size, letter, number) && number < bitmapRoom_;
    place.usual = usual;
    if (usual) {
      place.letter = letter;
      place.number = number;
      const std::vector<std::uint64_t>& bits = bitmaps_[letter];
      if (std::size_t at = number / 64; at < bits.size()) __builtin_prefetch(&bits[at]);
      return true;
    }
    Others::ProbeWord(word, size, place);
    others_.Prefetch(place.hash);
    return true;
  }
  // False when it was already there.
  bool Insert(const Place& place) {
    ++inserted_;
    return place.usual ? InsertUsual(place.letter, place.number) : others_.Insert(place, inserted_);
  }
  bool Contains(const Place& place) const {
    return place.usual ? ContainsUsual(place.letter, place.number) : others_.Contains(place);
  }
  // The reference a place was worked out from.
  static std::string TextOf(const Place& place);

  // The same for any reference, in one call.
  bool Insert(std::string_view reference) {
    Place place;
    return Locate(reference, place) ? Insert(place) : long_.emplace(reference).second;
  }
  bool Contains(std::string_view reference) const {
    Place place;
    return Locate(reference, place) ? Contains(place) : long_.count(std::string(reference)) != 0;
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
  // An upper-case letter and a number without a leading zero ("R0" but not
  // "R01", which a reader takes for another part than "R1"), of at most
  // seven digits; false for any other shape. The digits are checked and
  // read eight bytes at a time. A lower-case letter is rare, and its bitmap
  // would take as much memory as an upper-case one's: it goes to the
  // others. (Measured at a million realistic parts: eight such letters,
  // 7 400 references, 2 MiB of bitmaps; 880 page faults fewer.)
  // The reference is the low `size` bytes of `word`.
  static bool SplitUsual(std::uint64_t word, std::size_t size, unsigned char& letter, std::uint32_t& number) {
    if (size < 2 || size > 8) return false;
    letter = static_cast<unsigned char>(word);
    if (static_cast<unsigned char>(letter - 'A') >= 26 || ((word >> 8 & 0xFF) == '0' && size > 2)) {
      return false;
    }
    return ReadDigitsWord(word >> 8, size - 1, number);
  }
  static bool SplitUsual(std::string_view reference, unsigned char& letter, std::uint32_t& number) {
    std::size_t size = reference.size();
    return size <= 8 && SplitUsual(LoadUpTo8(reference.data(), size), size, letter, number);
  }
  bool InsertUsual(unsigned char letter, std::uint32_t number) {
    std::vector<std::uint64_t>& bits = bitmaps_[letter];
    std::size_t word = number / 64;
    if (word >= bits.size()) Widen(bits, word);
    std::uint64_t bit = std::uint64_t{1} << (number % 64);
    bool fresh = (bits[word] & bit) == 0;
    bits[word] |= bit;
    return fresh;
  }
  bool ContainsUsual(unsigned char letter, std::uint32_t number) const {
    const std::vector<std::uint64_t>& bits = bitmaps_[letter];
    std::size_t word = number / 64;
    return word < bits.size() && (bits[word] >> (number % 64) & 1) != 0;
  }
  // Makes `bits` hold word `word`.
  static void Widen(std::vector<std::uint64_t>& bits, std::size_t word);

  // Open addressing in slots of 16 bytes that hold a reference of up to 15
  // bytes themselves: a lookup compares two words of one slot, and no
  // allocation is made for a reference.
  class Others {
   public:
    static constexpr std::size_t kInline = 15;
    static void Probe(std::string_view reference, Place& place) {
      static_assert(std::endian::native == std::endian::little);
      std::size_t size = reference.size();
      const char* bytes = reference.data();
      if (size <= 8) return ProbeWord(LoadUpTo8(bytes, size), size, place);
      place.low = LoadUpTo8(bytes, 8);
      place.high = LoadUpTo8(bytes + 8, size - 8) | std::uint64_t{size} << 56;
      place.hash = Hash(place.low, place.high);
    }
    // Probe() for the up to 8 bytes at the low end of `word`.
    static void ProbeWord(std::uint64_t word, std::size_t size, Place& place) {
      place.low = size == 8 ? word : word & ((std::uint64_t{1} << (8 * size)) - 1);
      place.high = std::uint64_t{size} << 56;
      place.hash = Hash(place.low, place.high);
    }
    // The high bits of a product depend on every bit of the key: they pick
    // the slot.
    static std::uint64_t Hash(std::uint64_t low, std::uint64_t high) {
      return (low ^ (high * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
    }
    void Prefetch(std::uint64_t hash) const {
      if (!slots_.empty()) __builtin_prefetch(&slots_[hash >> shift_]);
    }
    bool Contains(const Place& place) const {
      if (count_ == 0) return false;
      return slots_[Find(place)].Length() != kUnused;
    }
    // `seen`: the references the whole set was given so far, this one
    // included, for the growth to foresee how many others are to come.
    bool Insert(const Place& place, std::size_t seen);
    // The slots its first growth makes, for a part list of `references`: a
    // quarter as many, to the next power of two, within bounds. The growth after it
    // foresees the others' count from how many came so far: a table sized
    // for the whole list would be written through (and its pages faulted
    // in) for the few others a board mostly has (measured at 5 000
    // realistic parts: 72 page faults more than without the checks, 24 now).
    void SizeFor(std::size_t references) {
      firstSlots_ = std::bit_ceil(std::clamp<std::size_t>(references / 4, 64, std::size_t{1} << 16));
      announced_ = references;
    }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
      for (const Slot& slot : slots_) {
        if (slot.Length() != kUnused) visit(std::string_view(reinterpret_cast<const char*>(&slot), slot.Length()));
      }
    }

   private:
    static constexpr std::uint8_t kUnused = 0xFF;
    // A place's words; its bytes, in memory order, are the reference's.
    struct Slot {
      std::uint64_t low = 0;
      std::uint64_t high = std::uint64_t{kUnused} << 56;
      std::uint8_t Length() const { return static_cast<std::uint8_t>(high >> 56); }
    };
    // The slot that holds the place's reference, or the unused one where it
    // would go.
    std::size_t Find(const Place& place) const {
      std::size_t mask = slots_.size() - 1;
      for (std::size_t i = place.hash >> shift_;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.low == place.low && slot.high == place.high) return i;
        if (slot.Length() == kUnused) return i;
      }
    }
    void Grow(std::size_t seen);

    std::vector<Slot> slots_;
    unsigned shift_ = 64;  // 64 less the slot count's bits
    std::size_t count_ = 0;
    std::size_t firstSlots_ = 64;
    std::size_t announced_ = 0;  // the part list's count, from the file
  };

  std::array<std::vector<std::uint64_t>, 128> bitmaps_;  // by letter
  std::uint32_t bitmapRoom_ = kLeastBitmapRoom;
  std::size_t bitmapRoomSize_ = 6;  // the longest usual reference below it: a letter and its digits
  Others others_;
  std::unordered_set<std::string> long_;  // references of more than 15 bytes
  std::size_t inserted_ = 0;  // calls to Insert(Place), duplicates too
};

}  // namespace korvane
