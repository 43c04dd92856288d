// Line splitting: what the bytes of a file become as lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "ULineReader.h"

namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(korvane::LineReader& reader) {
  Lines lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

struct Row {
  std::string bytes;
  Lines lines;
  std::string why;
};

const std::vector<Row>& Rows() {
  using namespace std::string_literals;
  static const std::vector<Row> rows = {
      {"", {}, "empty file: no lines"},
      {"a", {"a"}, "last line needs no end"},
      {"a\r\n", {"a"}, "end at the very end adds no empty line"},
      {"a\r\nb\r\n", {"a", "b"}, "CR LF is one end"},
      {"a\nb\n", {"a", "b"}, "lone LF"},
      {"a\rb\r", {"a", "b"}, "lone CR"},
      {"a\n\rb", {"a", "", "b"}, "LF CR is two ends"},
      {"a\r\r\nb", {"a", "", "b"}, "CR then CR LF"},
      {"\r\n\r\n", {"", ""}, "two empty lines"},
      {"\n", {""}, "one empty line"},
      {"a\0b\r\nc"s, {"a"}, "NUL ends the text"},
      {"a\r\n\0b"s, {"a"}, "NUL right after an end adds no line"},
      {"\0abc"s, {}, "NUL first: nothing"},
      {"caf\xE9\r\n\x80\xFF", {"caf\xE9", "\x80\xFF"}, "no transcoding"},
      {"  \t \r\n", {"  \t "}, "spaces are kept"},
  };
  return rows;
}

// Lines long enough for the sixteen-bytes-at-a-time search: rows of 16 to 64
// bytes with one line end (CR, LF, CR LF or NUL) at every offset, inside a
// block, on a block's last or first byte, or in the bytes after the last
// whole block. The other bytes come close to the ends without being one:
// control bytes next to them, and the same bytes with the top bit set.
const std::vector<Row>& LongRows() {
  static const std::vector<Row> rows = [] {
    using namespace std::string_literals;
    const std::string filler = "ab\x0B\x0C\x0E\x8A\x8D\x80\xFF\t 1.,"s;
    auto fill = [&](std::size_t n, std::size_t from) {
      std::string bytes;
      for (std::size_t i = 0; i < n; ++i) bytes += filler[(from + i) % filler.size()];
      return bytes;
    };
    const std::pair<std::string, const char*> ends[] = {
        {"\r", "CR"}, {"\n", "LF"}, {"\r\n", "CR LF"}, {"\0"s, "NUL"}};
    std::vector<Row> out;
    for (std::size_t size = 16; size <= 64; ++size) {
      for (const auto& [end, name] : ends) {
        for (std::size_t at = 0; at + end.size() <= size; ++at) {
          std::string head = fill(at, 0);
          std::string tail = fill(size - at - end.size(), 5);
          Lines lines;
          // A NUL ends the text there; a line end before a tail ends the
          // first of two lines, and one at the very end adds no empty line.
          if (end != "\0"s || !head.empty()) lines.push_back(head);
          if (end != "\0"s && !tail.empty()) lines.push_back(tail);
          out.push_back({head + end + tail, lines,
                         std::string(name) + " at offset " + std::to_string(at) + " of " +
                             std::to_string(size) + " bytes"});
        }
      }
    }
    return out;
  }();
  return rows;
}

TEST(LineReader, MemoryTable) {
  for (const auto* rows : {&Rows(), &LongRows()}) {
    for (const Row& row : *rows) {
      SCOPED_TRACE(row.why);
      korvane::MemoryLineReader reader(row.bytes);
      EXPECT_EQ(ReadAll(reader), row.lines);
    }
  }
}

// The same rules must hold when a line, a CR LF pair or a NUL straddles the
// boundary between two reads: every chunk size from 1 byte up.
TEST(LineReader, FileTableAtEveryChunkSize) {
  korvane::test::ScratchDir dir;
  for (const Row& row : Rows()) {
    std::string path = dir.Write("f.sdf", row.bytes);
    for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
      SCOPED_TRACE(row.why + ", chunk " + std::to_string(chunk));
      korvane::FileLineReader reader(path, chunk);
      EXPECT_EQ(ReadAll(reader), row.lines);
    }
  }
}

// The long rows through a file read in chunks of one block and of an odd
// size, so that blocks and refills meet at every offset.
TEST(LineReader, FileLongRowsAcrossRefills) {
  korvane::test::ScratchDir dir;
  // A new file per row: truncating and rewriting one file makes ext4 flush
  // it to disk every time, which takes seconds over thousands of rows.
  std::size_t n = 0;
  for (const Row& row : LongRows()) {
    std::string path = dir.Write("f" + std::to_string(n++) + ".sdf", row.bytes);
    for (std::size_t chunk : {16, 23}) {
      SCOPED_TRACE(row.why + ", chunk " + std::to_string(chunk));
      korvane::FileLineReader reader(path, chunk);
      EXPECT_EQ(ReadAll(reader), row.lines);
    }
  }
}

// Bytes that come in pieces of their own size whatever room the reader
// offers, as from a pipe.
class Trickle final : public korvane::ByteSource {
 public:
  Trickle(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t Read(char* into, std::size_t capacity) override {
    std::size_t n = std::min({capacity, piece_, bytes_.size() - at_});
    bytes_.copy(into, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

TEST(LineReader, ShortReadsFromAStream) {
  for (const Row& row : Rows()) {
    for (std::size_t piece = 1; piece <= 5; ++piece) {
      SCOPED_TRACE(std::string(row.why) + ", pieces of " + std::to_string(piece));
      korvane::StreamLineReader reader(std::make_unique<Trickle>(row.bytes, piece), 4);
      EXPECT_EQ(ReadAll(reader), row.lines);
    }
  }
}

// The first KiB stays at hand for explaining a failure, however it came in,
// even when a NUL byte ended the lines early.
TEST(LineReader, KeepsTheFirstKibibyte) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 7 == 0 ? '\0' : 'a' + i % 26);
  korvane::StreamLineReader reader(std::make_unique<Trickle>(bytes, 100), 64);
  std::string_view line;
  while (reader.Next(line)) {
  }
  reader.CompleteHead();
  EXPECT_EQ(reader.Head(), bytes.substr(0, korvane::StreamLineReader::kHeadSize));
}

// Passing over expected text: the reader either passes over exactly the
// lines Next() would have given for it, or reads nothing, whatever the
// chunks (a file's first chunk is read by the first Next()). In memory it
// must pass them over when `skipped`, and so from a file read in chunks of
// `chunk` bytes when given.
struct SkipRow {
  std::string bytes;
  std::size_t before;  // lines read first
  std::string text;
  bool block;  // SkipLinesIfNext(text, '*') rather than SkipLineIfNext(text)
  bool skipped;
  std::size_t chunk;
  std::string why;
};

TEST(LineReader, SkipsExpectedTextOrReadsNothing) {
  using namespace std::string_literals;
  const std::vector<SkipRow> rows = {
      {"R1 10k\r\nR2 1k\r\n", 0, "R1 10k", false, true, 0, "a line and CR LF"},
      {"R1 10k\nR2 1k\n", 1, "R2 1k", false, true, 0, "LF, the last line"},
      {"R1 10k\rR2 1k", 0, "R1 10k", false, true, 0, "lone CR"},
      {"R1 10k\n\rR2", 0, "R1 10k", false, true, 0, "LF CR: only the LF ends it"},
      {"R1 10k\r\nR2", 0, "R1 10", false, false, 0, "the line goes on"},
      {"R1 10k", 0, "R1 10k", false, false, 0, "no end yet: Next() gives it"},
      {"R1 10k\0\r\n"s, 0, "R1 10k", false, false, 0, "a NUL after it ends the text"},
      {"R1\0k\r\n"s, 0, "R1\0k"s, false, false, 0, "a NUL in it"},
      {"R1 10k\r\nR2 1k\r\n", 0, "R1 10k\r\nR2 1k", false, false, 0, "one line asked for, two given"},
      {"*PART*\r\nR1 10k\r\nR2 1k\r\n", 1, "R1 10k", false, true, 15, "CR last in a chunk, its LF in the next"},
      {"x.1 y.2\r\nz.3\r\n\r\n*SIGNAL* n\r\n", 1, "z.3", true, true, 0, "a block of one line"},
      {"x.1 y.2\r\nz.3\r\n\r\n*SIGNAL* n\r\n", 0, "x.1 y.2\r\nz.3", true, true, 0, "a block of two"},
      {"*SIGNAL* n\r\nx.1 y.2\r\nz.3\r\n\r\n", 1, "x.1 y.2\r\nz.3", true, true, 25, "its last CR ends a chunk"},
      {"x.1 y.2\nz.3\n", 0, "x.1 y.2\r\nz.3", true, false, 0, "LF ends in the file: other bytes"},
      {"x.1 y.2\nz.3\n", 0, "x.1 y.2\nz.3", true, false, 0, "LF in the block"},
      {"x.1\r\n\r\nz.3\r\n", 0, "x.1\r\n\r\nz.3", true, false, 0, "an empty line in the block"},
      {"\r\nz.3\r\n", 0, "\r\nz.3", true, false, 0, "an empty first line"},
      {"x.1\r\n*z.3\r\n", 0, "x.1\r\n*z.3", true, false, 0, "a line that begins with the lead byte"},
      {"*z.3\r\n", 0, "*z.3", true, false, 0, "the first line does"},
      {"x.1\r\nz.3\r\n", 0, "x.1\r\nz.3\r", true, false, 0, "a CR last in the block"},
      {"\r\nx", 0, "", true, false, 0, "an empty block"},
      {"\r\nx", 0, "", false, true, 0, "an empty line"},
  };
  korvane::test::ScratchDir dir;
  std::size_t n = 0;
  for (const SkipRow& row : rows) {
    korvane::MemoryLineReader whole(row.bytes);
    const Lines all = ReadAll(whole);
    korvane::MemoryLineReader lines(row.text);
    const Lines expected = row.block ? ReadAll(lines) : Lines{row.text};
    std::string path = dir.Write("s" + std::to_string(n++) + ".asc", row.bytes);
    for (std::size_t chunk = 0; chunk <= 16; ++chunk) {
      SCOPED_TRACE(row.why + ", chunk " + std::to_string(chunk));
      std::unique_ptr<korvane::LineReader> reader;
      if (chunk == 0) {
        reader = std::make_unique<korvane::MemoryLineReader>(row.bytes);
      } else {
        reader = std::make_unique<korvane::FileLineReader>(path, chunk);
      }
      std::string_view line;
      for (std::size_t k = 0; k < row.before; ++k) ASSERT_TRUE(reader->Next(line));
      const bool skipped = row.block ? reader->SkipLinesIfNext(row.text, '*') : reader->SkipLineIfNext(row.text);
      if (chunk == 0 || chunk == row.chunk) {
        EXPECT_EQ(skipped, row.skipped);
      }
      std::size_t from = row.before + (skipped ? expected.size() : 0);
      if (skipped) {
        ASSERT_LE(from, all.size());
        EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(row.before),
                        all.begin() + static_cast<std::ptrdiff_t>(from)),
                  expected);
      }
      EXPECT_EQ(reader->LineNumber(), from);
      EXPECT_EQ(ReadAll(*reader), Lines(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()));
    }
  }
}

TEST(LineReader, CountsLines) {
  korvane::MemoryLineReader reader("a\nb\r\nc");
  std::string_view line;
  EXPECT_EQ(reader.LineNumber(), 0u);
  while (reader.Next(line)) {
  }
  EXPECT_EQ(reader.LineNumber(), 3u);
}

}  // namespace
