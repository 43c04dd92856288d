// Line splitting: what the bytes of a file become as lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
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
  const char* why;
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

TEST(LineReader, MemoryTable) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.why);
    korvane::MemoryLineReader reader(row.bytes);
    EXPECT_EQ(ReadAll(reader), row.lines);
  }
}

// The same rules must hold when a line, a CR LF pair or a NUL straddles the
// boundary between two reads: every chunk size from 1 byte up.
TEST(LineReader, FileTableAtEveryChunkSize) {
  korvane::test::ScratchDir dir;
  for (const Row& row : Rows()) {
    std::string path = dir.Write("f.sdf", row.bytes);
    for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
      SCOPED_TRACE(std::string(row.why) + ", chunk " + std::to_string(chunk));
      korvane::FileLineReader reader(path, chunk);
      EXPECT_EQ(ReadAll(reader), row.lines);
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
