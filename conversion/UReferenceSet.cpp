/*
 * Splits references between two stores: a bit in a per-letter bitmap for a letter and a number, a
 * slot in an open-addressing table for the rest. Locate() makes that choice once and prefetches
 * the memory; Insert() and Contains() then follow the Place they are given, so it must come from
 * the same reference. Letter case counts in both stores, and SameButForCase() looks for the other
 * spelling.
 */
#include "UReferenceSet.h"

#include <cstring>

namespace korvane {

namespace {

// Setting bit 0x20 folds upper case onto lower. Bytes from 0x80 up stay above 'z', so an accepted
// letter always fits the 128 bitmaps.
bool IsAsciiLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

char AsciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

bool EqualButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

// "R12" gives 'R' and 12, while "R2097152" has an allowed length but equals kBitmapRoom and is
// refused. The outputs may be partly written when this returns false.
bool ReferenceSet::SplitUsual(std::string_view reference, unsigned char& letter, std::uint32_t& number) {
  // Seven digits reach past kBitmapRoom already.
  if (reference.size() < 2 || reference.size() > 8) return false;
  letter = static_cast<unsigned char>(reference[0]);
  if (!IsAsciiLetter(letter) || (reference[1] == '0' && reference.size() > 2)) return false;
  number = 0;
  for (std::size_t i = 1; i < reference.size(); ++i) {
    // A character below '0' wraps round to a huge unsigned value, so the one test against 9
    // refuses both sides.
    unsigned digit = static_cast<unsigned char>(reference[i]) - unsigned{'0'};
    if (digit > 9) return false;
    number = number * 10 + digit;
  }
  return number < kBitmapRoom;
}

ReferenceSet::Place ReferenceSet::Locate(std::string_view reference) const {
  Place place;
  place.usual = SplitUsual(reference, place.letter, place.number);
  if (!place.usual) {
    place.hash = Others::Hash(reference);
    others_.Prefetch(place.hash);
    return place;
  }
  const std::vector<std::uint64_t>& bits = bitmaps_[place.letter];
  if (place.number / 64 < bits.size()) __builtin_prefetch(&bits[place.number / 64]);
  return place;
}

bool ReferenceSet::Insert(std::string_view reference, const Place& place) {
  if (!place.usual) return others_.Insert(reference, place.hash);
  std::vector<std::uint64_t>& bits = bitmaps_[place.letter];
  std::size_t word = place.number / 64;
  // Doubling keeps rising numbers from resizing at each new word: with one word held, R200 falls
  // in word 3 and makes it four.
  if (word >= bits.size()) bits.resize(std::max(word + 1, bits.size() * 2), 0);
  std::uint64_t bit = std::uint64_t{1} << (place.number % 64);
  bool fresh = (bits[word] & bit) == 0;
  bits[word] |= bit;
  return fresh;
}

bool ReferenceSet::Contains(std::string_view reference, const Place& place) const {
  if (!place.usual) return others_.Contains(reference, place.hash);
  const std::vector<std::uint64_t>& bits = bitmaps_[place.letter];
  std::size_t word = place.number / 64;
  return word < bits.size() && (bits[word] >> (place.number % 64) & 1) != 0;
}

std::string ReferenceSet::SameButForCase(std::string_view reference) const {
  unsigned char letter;
  std::uint32_t number;
  // Changing case never changes the shape, so the other spelling can only be in the same store:
  // one bitmap lookup here, a full scan below.
  if (SplitUsual(reference, letter, number)) {
    std::string other(reference);
    other[0] = static_cast<char>(letter ^ 0x20);
    if (Contains(other)) return other;
    return {};
  }
  std::string found;
  others_.ForEach([&](std::string_view other) {
    if (found.empty() && other != reference && EqualButForCase(other, reference)) found = other;
  });
  return found;
}

std::string_view ReferenceSet::Others::KeyOf(const Slot& slot) const {
  if (slot.length != kLong) return {slot.key, slot.length};
  std::size_t index;
  std::memcpy(&index, slot.key, sizeof index);
  return long_[index];
}

// Needs a non-empty table whose size is a power of two, for the mask, and at least one unused
// slot, or an absent reference would loop forever.
std::size_t ReferenceSet::Others::Find(std::string_view reference, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.length == kUnused) return i;
    if (reference.size() <= kInline ? slot.length == reference.size() && reference == std::string_view(slot.key, slot.length)
                                    : slot.length == kLong && KeyOf(slot) == reference) {
      return i;
    }
  }
}

bool ReferenceSet::Others::Insert(std::string_view reference, std::size_t hash) {
  // Three slots in four at most, so that a search soon meets an unused one.
  if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
  Slot& slot = slots_[Find(reference, hash)];
  if (slot.length != kUnused) return false;
  if (reference.size() <= kInline) {
    std::memcpy(slot.key, reference.data(), reference.size());
    slot.length = static_cast<std::uint8_t>(reference.size());
  } else {
    // An index stays good when long_ reallocates, which a pointer to the string would not.
    std::size_t index = long_.size();
    long_.emplace_back(reference);
    std::memcpy(slot.key, &index, sizeof index);
    slot.length = kLong;
  }
  ++count_;
  return true;
}

void ReferenceSet::Others::Prefetch(std::size_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

bool ReferenceSet::Others::Contains(std::string_view reference, std::size_t hash) const {
  // The count is tested first because Find() cannot run on a table with no slots.
  return count_ != 0 && slots_[Find(reference, hash)].length != kUnused;
}

// Sizes go 64, 128, 256, so the mask keeps working. Each slot must be placed again because the
// mask widens; long_ is untouched, so copied indices still hold.
void ReferenceSet::Others::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
  for (const Slot& slot : old) {
    if (slot.length == kUnused) continue;
    std::string_view key = KeyOf(slot);
    slots_[Find(key, Hash(key))] = slot;
  }
}

}  // namespace korvane
