#pragma once

// The references of a part list, to tell duplicate parts and pins of parts
// the list lacks. Most references are one ASCII letter and a number (R12,
// C3, U7): those are one bit each in a bitmap per letter, which stays small
// and in the processor's cache at a million parts. Every other reference
// (TP12, U1-A, R012, GND) is kept whole in a hash set.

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
  // Where the set would hold a reference. A lookup is split in two so that
  // the lookups of many pins overlap instead of waiting for memory one after
  // the other: Locate() finds the place and starts bringing it into the
  // processor's cache, Contains() reads it later. A place stays good until
  // the next Insert().
  struct Place {
    const std::uint64_t* word = nullptr;  // a bitmap's word; null when no bitmap reaches that far
    std::uint64_t bit = 0;
    std::size_t slot = 0;  // where the search among the others starts
    bool usual = false;    // in a bitmap, or among the others
  };

  // False when `reference` was already there.
  bool Insert(std::string_view reference);
  Place Locate(std::string_view reference) const;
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
    bool Insert(std::string_view reference);
    // The slot a search for `reference` starts at, brought into the cache.
    std::size_t Start(std::string_view reference) const;
    bool Contains(std::string_view reference, std::size_t start) const;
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
    // The slot that holds `reference`, or the unused one where it would go,
    // searching from `start`.
    std::size_t Find(std::string_view reference, std::size_t start) const;
    std::size_t Find(std::string_view reference) const { return Find(reference, Home(reference)); }
    std::size_t Home(std::string_view reference) const {
      return std::hash<std::string_view>{}(reference) & (slots_.size() - 1);
    }
    void Grow();

    std::vector<Slot> slots_;
    std::vector<std::string> long_;
    std::size_t count_ = 0;
  };

  std::array<std::vector<std::uint64_t>, 128> bitmaps_;  // by letter
  Others others_;
};

}  // namespace korvane
