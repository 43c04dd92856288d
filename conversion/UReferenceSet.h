#pragma once

// The references of a part list, to tell duplicate parts and pins of parts
// the list lacks. Most references are one ASCII letter and a number (R12,
// C3, U7): those are one bit each in a bitmap per letter, a few MiB for all
// of them at a million parts. Every other reference (TP12, U1-A, R012, GND)
// is kept whole in a hash set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class ReferenceSet {
 public:
  // What the set needs to know of a reference, found once: a lookup or an
  // insertion is split in two so that those of many references overlap
  // instead of waiting for memory one after the other. Locate() works the
  // place out and starts bringing it into the processor's cache; Insert()
  // and Contains() go there later. A place holds no address, so insertions
  // in between leave it good.
  struct Place {
    bool usual = false;        // one letter and a number: in a bitmap
    unsigned char letter = 0;  // then its letter and its number,
    std::uint32_t number = 0;
    std::size_t hash = 0;  // else its hash among the others
  };

  Place Locate(std::string_view reference) const;
  // False when `reference` was already there.
  bool Insert(std::string_view reference, const Place& place);
  bool Insert(std::string_view reference) { return Insert(reference, Locate(reference)); }
  bool Contains(std::string_view reference, const Place& place) const;
  bool Contains(std::string_view reference) const { return Contains(reference, Locate(reference)); }
  // A reference of the set equal to `reference` but for ASCII letter case;
  // empty when there is none. Slow: for the few references warned about.
  std::string SameButForCase(std::string_view reference) const;

 private:
  // Numbers below this go into the bitmaps: 256 KiB for a letter at most,
  // and a reference always has the same home, whatever came before it.
  static constexpr std::uint32_t kBitmapRoom = std::uint32_t{1} << 21;

  // A letter and a number without a leading zero ("R0" but not "R01", which
  // a reader takes for another part than "R1"); false for any other shape.
  static bool SplitUsual(std::string_view reference, unsigned char& letter, std::uint32_t& number);

  // Open addressing in slots of 16 bytes that hold a reference of up to 15
  // bytes themselves: a lookup reads one slot, and no allocation is made
  // for a reference. Longer ones are kept apart, their slot holding an index.
  // Measured at a million ISIS-shaped parts: with a std::unordered_set here,
  // whose nodes cannot be fetched ahead, the checks fell 50-500 ms behind
  // the converter in each of six runs (with TP12 and the like moved to
  // bitmaps, even); with these slots, in none.
  class Others {
   public:
    static std::size_t Hash(std::string_view reference) { return std::hash<std::string_view>{}(reference); }
    bool Insert(std::string_view reference, std::size_t hash);
    // Brings the slot a search for that hash starts at into the cache.
    void Prefetch(std::size_t hash) const;
    bool Contains(std::string_view reference, std::size_t hash) const;
    template <typename Visit>
    void ForEach(Visit&& visit) const {
      for (const Slot& slot : slots_) {
        if (slot.length != kUnused) visit(KeyOf(slot));
      }
    }

   private:
    static constexpr std::uint8_t kUnused = 0xFF;
    static constexpr std::uint8_t kLong = 0xFE;
    static constexpr std::size_t kInline = 15;
    struct Slot {
      char key[kInline];
      std::uint8_t length = kUnused;
    };
    std::string_view KeyOf(const Slot& slot) const;
    // The slot that holds `reference`, or the unused one where it would go.
    std::size_t Find(std::string_view reference, std::size_t hash) const;
    void Grow();

    std::vector<Slot> slots_;
    std::vector<std::string> long_;
    std::size_t count_ = 0;
  };

  std::array<std::vector<std::uint64_t>, 128> bitmaps_;  // by letter
  Others others_;
};

}  // namespace korvane
