#pragma once

// Splits netlist bytes into lines by the rules the schematic tool's files are
// read with: CR, LF and CR LF each end one line (LF CR is two ends), a NUL
// byte ends the text, a last line without an end still counts, an end at the
// very end adds no empty line, and no byte is changed.

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "USourceFile.h"

namespace korvane {

// First CR, LF or NUL in [p, end), or end. Lines are short but files are
// large: sixteen bytes at a time keeps splitting close to the cost of reading.
// Measured with callgrind on a generated 100 000-part netlist, it saves 15 %
// of a whole conversion's instructions against the byte loop below alone.
inline const char* FindLineEnd(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                _mm_cmpeq_epi8(v, nul));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n' || c == '\0') return p;
  }
  return end;
}

class LineReader {
 public:
  virtual ~LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Stores the next line, without its end, in `line` and returns true; returns
  // false once the text is exhausted. `line` stays valid until the next call.
  bool Next(std::string_view& line) {
    // Most lines lie whole inside the buffer; only the others, and the ends
    // of the text, take the long way.
    if (pos_ < end_ && carry_.empty() && !skipLineFeed_) {
      const char* begin = data_ + pos_;
      const char* stop = FindLineEnd(begin, data_ + end_);
      std::size_t next = static_cast<std::size_t>(stop - data_) + 1;
      if (next < end_ && *stop != '\0') {
        if (*stop == '\r' && data_[next] == '\n') ++next;
        pos_ = next;
        line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        ++lineNumber_;
        return true;
      }
    }
    return NextAcrossRefills(line);
  }

  // Whether the next bytes, among those read in already, are `line` (no
  // line end in it) and a line end: then they are passed over as Next()
  // would read them, and true is returned. Otherwise nothing is read, and
  // false says they differ or could not be told without reading on (they
  // run past the buffer). A reader expecting text it wrote itself passes it
  // over without splitting it.
  bool SkipLineIfNext(std::string_view line) { return SkipIfNext(line, false, '\0'); }
  // The same for lines joined by CR LF, none empty nor beginning with
  // `lead` (the byte that marks another kind of line), as a writer of CR LF
  // lines gives a block of them; false, nothing read, for any other text.
  bool SkipLinesIfNext(std::string_view lines, char lead) { return SkipIfNext(lines, true, lead); }

  // 1-based number of the last line returned (0 before the first).
  std::size_t LineNumber() const noexcept { return lineNumber_; }

  // The line a NUL byte ended the text in, once Next() has met one; 0 when
  // it has not.
  std::size_t NulLine() const noexcept { return nulLine_; }

  // The first line of text after that NUL byte, looked for no further than
  // kNulLookAhead bytes past it: empty when only padding (NULs, blanks, line
  // ends, Ctrl-Z) stands there. It tells a file padded with NULs from one
  // whose text goes on, and an endless stream of NULs from neither, without
  // reading it to its end.
  static constexpr std::size_t kNulLookAhead = 1 << 20;
  std::string_view LineAfterNul();

 protected:
  LineReader() = default;
  // Makes more bytes available in [data_, data_ + end_) from position 0;
  // returns false at the end of the input.
  virtual bool Refill() = 0;

  bool NextAcrossRefills(std::string_view& line);

  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;

 private:
  bool SkipIfNext(std::string_view text, bool block, char lead) {
    if (!carry_.empty() || skipLineFeed_ || text.size() >= end_ - pos_) return false;
    const char* begin = data_ + pos_;
    if (std::memcmp(begin, text.data(), text.size()) != 0) return false;
    const char* last = begin + text.size();  // where the text's line end stands
    if (*last != '\r' && *last != '\n') return false;
    // The bytes are the text's: looked through where they lie, with the
    // rest of the buffer after them, sixteen at a time.
    std::size_t lines = 1;
    for (const char* p = FindLineEnd(begin, data_ + end_); p != last; p = FindLineEnd(p, data_ + end_)) {
      // Within the text only CR LF, with a line on either side (a NUL fails too).
      if (!block || p == begin || *p != '\r' || p[1] != '\n' || p + 2 >= last || p[2] == '\r' || p[2] == '\n' ||
          p[2] == lead) {
        return false;
      }
      p += 2;
      ++lines;
    }
    if (block && (text.empty() || text[0] == lead)) return false;
    std::size_t next = static_cast<std::size_t>(last - data_) + 1;
    if (next < end_) {
      if (*last == '\r' && data_[next] == '\n') ++next;
    } else if (*last == '\r') {
      skipLineFeed_ = true;  // its LF, if it has one, comes with the next refill
    }
    pos_ = next;
    lineNumber_ += lines;
    return true;
  }

  std::string carry_;          // a line that spans refills
  bool carryReturned_ = false;
  bool skipLineFeed_ = false;  // the previous chunk ended on CR
  bool textEnded_ = false;     // input exhausted or a NUL byte seen
  std::size_t lineNumber_ = 0;
  std::size_t nulLine_ = 0;
  std::size_t pastNul_ = 0;     // what followed the NUL in the buffer:
  std::size_t pastNulEnd_ = 0;  // [pastNul_, pastNulEnd_) of data_
  bool afterNulRead_ = false;
  std::string afterNul_;
};

// Lines of bytes held in memory; the bytes must outlive the reader.
class MemoryLineReader final : public LineReader {
 public:
  explicit MemoryLineReader(std::string_view text);

 protected:
  bool Refill() override { return false; }
};

// Lines of a byte source (a file, standard input), read front to back
// through one bounded buffer, so memory does not grow with the input (only
// with its longest line).
class StreamLineReader : public LineReader {
 public:
  explicit StreamLineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize = 256 * 1024);

  // Reads what is left of the text without splitting it, so that a read
  // error anywhere in it still fails the conversion, then closes the input.
  // Past a NUL byte nothing is text: the input is closed where it stands.
  void ReadToEndAndClose();

  // The input's first bytes, up to kHeadSize: after a failure they tell
  // whether it was text at all. Empty when the input was.
  static constexpr std::size_t kHeadSize = 1024;
  std::string_view Head() const noexcept { return head_; }

  // Reads on until Head() is whole, after a failure: a NUL byte may have
  // ended the text before a short read had brought in the rest. The lines
  // are over then; a read error only leaves Head() shorter.
  void CompleteHead() noexcept;

 protected:
  bool Refill() override;

 private:
  std::unique_ptr<ByteSource> source_;
  // Not zero-filled: a small file touches one page of it, not 64.
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferSize_;
  std::string head_;
};

// Lines of a file.
class FileLineReader final : public StreamLineReader {
 public:
  // Opens `path` (see SourceFile for what is refused).
  explicit FileLineReader(const std::string& path, std::size_t chunkSize = 256 * 1024);
};

}  // namespace korvane
