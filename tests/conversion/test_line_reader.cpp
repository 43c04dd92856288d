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

TEST(LineReader, CountsLines) {
  korvane::MemoryLineReader reader("a\nb\r\nc");
  std::string_view line;
  EXPECT_EQ(reader.LineNumber(), 0u);
  while (reader.Next(line)) {
  }
  EXPECT_EQ(reader.LineNumber(), 3u);
}

}  // namespace
