#pragma once

// Eight bytes of a record at a time. The netlist checks look at every pin
// and part record; most are a dozen ASCII bytes, which one or two words
// hold, so a few word operations answer what a byte loop would.
//
// The byte tests below hold for bytes up to 0x7F: callers rule out bytes
// with the high bit first (a carry never crosses into the next byte then).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korvane::word_bytes {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The low `n` bytes of a word (n <= 8).
constexpr std::array<std::uint64_t, 9> kLowBytes = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~std::uint64_t{0}};
inline std::uint64_t LowBytes(std::size_t n) { return kLowBytes[n]; }

// The high bit of each byte of `word` that is `byte`, and no other bit;
// right for any byte values.
inline std::uint64_t BytesEqual(std::uint64_t word, char byte) {
  std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ~(((x & ~kHighBits) + ~kHighBits) | x | ~kHighBits);
}

// The high bit of each byte of `word` from 0x00 to 0x20 (controls, blank);
// right for any byte values.
inline std::uint64_t BlankOrBelow(std::uint64_t word) {
  return ~((word & ~kHighBits) + kOnes * 0x5F) & ~word & kHighBits;
}

// Whether any of the sixteen bytes of `a` and `b` is from 0x00 to 0x20: one
// comparison of both words at once where the processor has SSE2 (every
// x86-64 one), a third of the word operations.
inline bool AnyBlankOrControl(std::uint64_t a, std::uint64_t b) {
#ifdef __SSE2__
  __m128i v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
  __m128i blank = _mm_set1_epi8(0x20);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, blank), blank)) != 0;
#else
  return (BlankOrBelow(a) | BlankOrBelow(b)) != 0;
#endif
}

// The high bit of each ASCII digit of `word`.
inline std::uint64_t Digits(std::uint64_t word) {
  return (word + kOnes * 0x50) & ~(word + kOnes * 0x46) & kHighBits;
}

// The value of the ASCII digits in bytes [start, end) of `word` (end <= 8),
// all of them at once.
inline std::uint64_t DigitsValue(std::uint64_t word, std::size_t start, std::size_t end) {
  if (start == end) return 0;
  // Digit values (the low half of each digit byte), the last one in the top
  // byte: byte 0 is now the most significant of eight decimal places.
  std::uint64_t v = (word & LowBytes(end) & ~LowBytes(start) & (kOnes * 0x0F)) << (8 * (8 - end));
  v = (v * (10 * 256 + 1)) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

}  // namespace korvane::word_bytes
