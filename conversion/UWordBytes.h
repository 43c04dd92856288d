#pragma once

// Bytes of a text read eight at a time, for the splitting and the checks that
// look at every record: a word's worth of bytes tested at once costs what one
// byte does.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Whether a word has a byte equal to every byte of `bytes`.
inline bool HasByte(std::uint64_t word, std::uint64_t bytes) {
  std::uint64_t x = word ^ bytes;
  return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0;
}

#ifdef __SSE2__
// The 8 to 16 bytes at `bytes` as the first eight and the last eight, which
// overlap, in one register.
inline __m128i Load8To16(const char* bytes, std::size_t size) {
  std::uint64_t head, tail;
  std::memcpy(&head, bytes, sizeof head);
  std::memcpy(&tail, bytes + size - 8, sizeof tail);
  return _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head));
}

// Bit i set when byte i of the 8 to 16 bytes at `bytes` is `c`: the first
// eight bytes and the last eight, which overlap, compared at once.
inline std::uint32_t ByteBits16(const char* bytes, std::size_t size, char c) {
  const __m128i both = Load8To16(bytes, size);
  const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(both, _mm_set1_epi8(c))));
  return (hits & 0xFF) | (hits >> 8) << (size - 8);
}
#endif

// Whether `test` holds for a word of `text`'s bytes: the text is read a word
// at a time, its bytes past the end as 0x7F (no blank, no letter, no digit).
template <typename Test>
bool AnyWord(std::string_view text, Test&& test) {
  const char* bytes = text.data();
  std::size_t size = text.size();
  if (size < 8) {
    std::uint64_t padding = size == 0 ? ~std::uint64_t{0} : ~std::uint64_t{0} << (8 * size);
    return test(LoadUpTo8(bytes, size) | (padding & 0x7F7F7F7F7F7F7F7Fu));
  }
  auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, bytes + at, sizeof w);
    return w;
  };
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (test(word(i))) return true;
  }
  return test(word(size - 8));
}

// Whether `text` holds a blank, a tab or a control byte. (Measured: a fifth
// of the checks' time on a realistic netlist went to a loop over the bytes.)
// A pin record is nearly always 8 to 16 bytes long: those are tested in one
// register, a third of the instructions of two words and the loop's.
inline bool HasBlankOrControl(std::string_view text) {
#ifdef __SSE2__
  if (text.size() - 8 <= 8) {
    // Unsigned bytes up to 0x20 are those the minimum with 0x20 leaves alone.
    const __m128i both = Load8To16(text.data(), text.size());
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(both, _mm_set1_epi8(0x20)), both)) != 0;
  }
#endif
  return AnyWord(text, HasByteBelow21);
}

// The value of the `size` (one to eight) ASCII digits in the low bytes of
// `bytes`, leading zeros and all, whatever the bytes above them; false when
// one is no digit. The digits are checked and added up eight at a time.
inline bool ReadDigitsWord(std::uint64_t bytes, std::size_t size, std::uint32_t& value) {
  // The digits' values, the first one highest, after zeros.
  std::uint64_t values = (bytes ^ 0x3030303030303030u) << (8 * (8 - size));
  // A byte above 9 carries into its high bit once 0x76 is added.
  if (((values + 0x7676767676767676u) | values) & 0x8080808080808080u) return false;
  values = values * 10 + (values >> 8);  // pairs of digits
  values = (((values & 0x000000FF000000FFu) * 0x000F424000000064u) +
            (((values >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
  value = static_cast<std::uint32_t>(values);
  return true;
}

// The same for a text of one to eight digits; false for any other text.
inline bool ReadDigits(std::string_view digits, std::uint32_t& value) {
  std::size_t size = digits.size();
  if (size == 0 || size > 8) return false;
  return ReadDigitsWord(LoadUpTo8(digits.data(), size), size, value);
}

}  // namespace korvane
