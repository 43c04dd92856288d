#pragma once

// Bytes of a text read eight at a time, for the checks that look at every
// record: a word's worth of bytes tested at once costs what one byte does.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvane {

// The first `size` bytes (at most 8) of `bytes` in a little-endian word,
// zeros above: a few loads that overlap, never past the end.
inline std::uint64_t LoadUpTo8(const char* bytes, std::size_t size) {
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

// Whether a word has a byte below 0x21 (a blank, a tab, a control byte):
// subtracting 0x21 from each byte borrows into a byte whose high bit was
// clear exactly then.
inline bool HasByteBelow21(std::uint64_t word) {
  return ((word - 0x2121212121212121u) & ~word & 0x8080808080808080u) != 0;
}

// Whether `text` holds a blank, a tab or a control byte. (Measured: a fifth
// of the checks' time on a realistic netlist went to a loop over the bytes.)
inline bool HasBlankOrControl(std::string_view text) {
  const char* bytes = text.data();
  std::size_t size = text.size();
  if (size < 8) {
    // The bytes past the text read as 0x7F, which is no blank.
    std::uint64_t padding = size == 0 ? ~std::uint64_t{0} : ~std::uint64_t{0} << (8 * size);
    return HasByteBelow21(LoadUpTo8(bytes, size) | (padding & 0x7F7F7F7F7F7F7F7Fu));
  }
  auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, bytes + at, sizeof w);
    return w;
  };
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (HasByteBelow21(word(i))) return true;
  }
  return HasByteBelow21(word(size - 8));
}

}  // namespace korvane
