#pragma once

// Splits netlist bytes into lines by the rules the schematic tool's files are
// read with: CR, LF and CR LF each end one line (LF CR is two ends), a NUL
// byte ends the text, a last line without an end still counts, an end at the
// very end adds no empty line, and no byte is changed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class LineReader {
 public:
  virtual ~LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Stores the next line, without its end, in `line` and returns true; returns
  // false once the text is exhausted. `line` stays valid until the next call.
  bool Next(std::string_view& line);

  // 1-based number of the last line returned (0 before the first).
  std::size_t LineNumber() const noexcept { return lineNumber_; }

 protected:
  LineReader() = default;
  // Makes more bytes available in [data_, data_ + end_) from position 0;
  // returns false at the end of the input.
  virtual bool Refill() = 0;

  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;

 private:
  std::string carry_;          // a line that spans refills
  bool carryReturned_ = false;
  bool skipLineFeed_ = false;  // the previous chunk ended on CR
  bool textEnded_ = false;     // input exhausted or a NUL byte seen
  std::size_t lineNumber_ = 0;
};

// Lines of bytes held in memory; the bytes must outlive the reader.
class MemoryLineReader final : public LineReader {
 public:
  explicit MemoryLineReader(std::string_view text);

 protected:
  bool Refill() override { return false; }
};

// Lines of a file, read front to back through one bounded buffer, so memory
// does not grow with the file (only with its longest line).
class FileLineReader final : public LineReader {
 public:
  // Opens `path`; throws ConversionError (kind Source) when it cannot be
  // opened or is not a regular file. Never blocks on a pipe or device.
  explicit FileLineReader(const std::string& path, std::size_t chunkSize = 256 * 1024);
  ~FileLineReader() override;

  // Reads what is left of the file without splitting it, so that a read
  // error anywhere in the file still fails the conversion, then closes it.
  void ReadToEndAndClose();

 protected:
  bool Refill() override;

 private:
  std::size_t ReadSome(char* into, std::size_t capacity);

  std::string path_;
  std::vector<char> buffer_;
  int fd_ = -1;
};

}  // namespace korvane
