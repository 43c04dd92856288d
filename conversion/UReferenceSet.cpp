#include "UReferenceSet.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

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

template <typename Word>
Word Load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

void ReferenceSet::SizeFor(std::size_t parts) {
  // Sixteen numbers a part: a board's numbers run past its count (sheets
  // numbered by hundreds, parts deleted), a bitmap costs two bytes a part.
  bitmapRoom_ = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(parts <= kMostBitmapRoom ? 16 * parts : kMostBitmapRoom, kLeastBitmapRoom,
                              kMostBitmapRoom));
}

void ReferenceSet::Widen(std::vector<std::uint64_t>& bits, std::size_t word) {
  bits.resize(std::max(word + 1, bits.size() * 2), 0);
}

std::string ReferenceSet::SameButForCase(std::string_view reference) const {
  unsigned char letter;
  std::uint32_t number;
  if (SplitUsual(reference, letter, number)) {
    std::string other(reference);
    other[0] = static_cast<char>(other[0] ^ 0x20);
    if (Contains(other)) return other;
    return {};
  }
  std::string found;
  others_.ForEach([&](std::string_view other) {
    if (found.empty() && other != reference && EqualButForCase(other, reference)) found = other;
  });
  return found;
}

ReferenceSet::Others::Slot ReferenceSet::Others::Probe(std::string_view reference) {
  static_assert(std::endian::native == std::endian::little);
  std::size_t size = reference.size();
  const char* bytes = reference.data();
  if (size > kInline) return {0, std::uint64_t{kLong} << 56};
  if (size <= 8) return {LoadUpTo8(bytes, size), std::uint64_t{size} << 56};
  // Bytes 8 to size-1 into the high word, under the length.
  std::uint64_t high = Load<std::uint64_t>(bytes + size - 8) >> (8 * (16 - size));
  return {Load<std::uint64_t>(bytes), high | std::uint64_t{size} << 56};
}

std::size_t ReferenceSet::Others::Hash(std::string_view reference, const Slot& probe) {
  if (reference.size() > kInline) return std::hash<std::string_view>{}(reference);
  // Two multiplications spread every byte over the high bits, which the
  // last step folds down to the low ones that pick the slot.
  std::uint64_t hash = (probe.low ^ (probe.high * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(hash ^ hash >> 29 ^ hash >> 43);
}

std::string_view ReferenceSet::Others::KeyOf(const Slot& slot) const {
  if (slot.Length() == kLong) return long_[slot.low];
  // The slot's bytes, in memory order, are the reference's.
  return {reinterpret_cast<const char*>(&slot), slot.Length()};
}

std::size_t ReferenceSet::Others::Find(std::string_view reference, const Slot& probe, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  bool isLong = reference.size() > kInline;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.Length() == kUnused) return i;
    if (slot.high == probe.high && (isLong ? long_[slot.low] == reference : slot.low == probe.low)) return i;
  }
}

bool ReferenceSet::Others::Insert(std::string_view reference) {
  // Three slots in four at most, so that a search soon meets an unused one.
  if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
  Slot probe = Probe(reference);
  Slot& slot = slots_[Find(reference, probe, Hash(reference, probe))];
  if (slot.Length() != kUnused) return false;
  if (reference.size() > kInline) {
    probe.low = long_.size();
    long_.emplace_back(reference);
  }
  slot = probe;
  ++count_;
  return true;
}

bool ReferenceSet::Others::Contains(std::string_view reference) const {
  if (count_ == 0) return false;
  Slot probe = Probe(reference);
  return slots_[Find(reference, probe, Hash(reference, probe))].Length() != kUnused;
}

void ReferenceSet::Others::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
  for (const Slot& slot : old) {
    if (slot.Length() == kUnused) continue;
    std::string_view key = KeyOf(slot);
    slots_[Find(key, slot, Hash(key, slot))] = slot;
  }
}

}  // namespace korvane
