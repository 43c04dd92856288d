#include "UReferenceSet.h"

#include <algorithm>

namespace korvane {

namespace {

char AsciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

bool EqualButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

void ReferenceSet::SizeFor(std::size_t parts) {
  // Sixteen numbers a part: a board's numbers run past its count (sheets
  // numbered by hundreds, parts deleted), a bitmap costs two bytes a part.
  bitmapRoom_ = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(parts <= kMostBitmapRoom ? 16 * parts : kMostBitmapRoom, kLeastBitmapRoom,
                              kMostBitmapRoom));
  bitmapRoomSize_ = 1 + std::to_string(bitmapRoom_ - 1).size();
  others_.SizeFor(parts);
}

void ReferenceSet::Widen(std::vector<std::uint64_t>& bits, std::size_t word) {
  bits.resize(std::max(word + 1, bits.size() * 2), 0);
}

std::string ReferenceSet::TextOf(const Place& place) {
  if (place.usual) return static_cast<char>(place.letter) + std::to_string(place.number);
  return std::string(reinterpret_cast<const char*>(&place.low), place.high >> 56);
}

std::string ReferenceSet::SameButForCase(std::string_view reference) const {
  // A letter and a number, of either case, has one other: its letter's,
  // wherever that is kept.
  unsigned char letter;
  std::uint32_t number;
  std::string other(reference);
  if (!other.empty() && other[0] >= 'a' && other[0] <= 'z') other[0] = static_cast<char>(other[0] ^ 0x20);
  if (SplitUsual(other, letter, number)) {
    other[0] = static_cast<char>(reference[0] ^ 0x20);
    if (Contains(other)) return other;
    return {};
  }
  std::string found;
  auto look = [&](std::string_view other) {
    if (found.empty() && other != reference && EqualButForCase(other, reference)) found = other;
  };
  others_.ForEach(look);
  for (const std::string& other : long_) look(other);
  return found;
}

bool ReferenceSet::Others::Insert(const Place& place, std::size_t seen) {
  // Three quarters of the slots at most: a search still soon meets an
  // unused one, and the table takes half the memory it does half full
  // (8 MiB, not 16, at a million realistic parts, where nearly every
  // lookup misses the caches: measured on one core, 1-2 % of the whole
  // conversion's time).
  if (4 * (count_ + 1) > 3 * slots_.size()) Grow(seen);
  Slot& slot = slots_[Find(place)];
  if (slot.Length() != kUnused) return false;
  slot = {place.low, place.high};
  ++count_;
  return true;
}

void ReferenceSet::Others::Grow(std::size_t seen) {
  std::vector<Slot> old = std::move(slots_);
  std::size_t slots = old.empty() ? firstSlots_ : 2 * old.size();
  if (!old.empty() && announced_ > seen) {
    // The others so far foretell those of the rest of the part list, which
    // is seldom sorted by shape: the table grows at once to their size, not
    // by doublings that each copy it whole (measured with callgrind at a
    // million parts, a quarter of them others: 64 Ki slots grew four times,
    // 35 M instructions). Sixteen times at most, should the list put its
    // others first.
    std::size_t most = 16 * old.size();
    std::size_t foreseen =
        announced_ / seen >= 16 ? most : count_ * (announced_ / seen) + count_ * (announced_ % seen) / seen;
    slots = std::clamp(std::bit_ceil(std::min(foreseen + foreseen / 3, most)), slots, most);  // 3/4 full
  }
  slots_.assign(slots, Slot{});
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
  for (const Slot& slot : old) {
    if (slot.Length() == kUnused) continue;
    Place place;
    place.low = slot.low;
    place.high = slot.high;
    place.hash = Hash(slot.low, slot.high);
    slots_[Find(place)] = slot;
  }
}

}  // namespace korvane
