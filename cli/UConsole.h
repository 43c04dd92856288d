#pragma once

// What korvane-convert needs from its console and its standard streams, per
// platform (UConsolePosix.cpp, UConsoleWin32.cpp, over UConsole.cpp's
// shared texts): its arguments as UTF-8, a way to print UTF-8 messages that
// the terminal shows as written, and standard input and output as a
// netlist's source and destination ("-").

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "USourceFile.h"

namespace korvane {

// Made first thing in main. On Windows the arguments come from the UTF-16
// command line, so any file name survives, and the C library's streams are
// set to binary so "\n" is written as it is. On POSIX the arguments are the
// bytes given.
class ConsoleSession {
 public:
  ConsoleSession(int argc, char** argv);
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  int argc() const noexcept { return static_cast<int>(arguments_.size()); }
  char** argv() noexcept { return pointers_.data(); }

  // Whether argument `index` is a file name pattern left to the program
  // (UFilePattern.h): on Windows, where cmd passes "*.sdf" on as typed, one
  // with "*", "?" or "[" outside double quotes, so that a quoted name stays
  // a name; never on POSIX, whose shells have expanded them already.
  bool IsPattern(int index) const noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < patterns_.size() && patterns_[index];
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;  // into arguments_, ending with a null
  std::vector<bool> patterns_;   // by argument; empty on POSIX
};

// Writes the UTF-8 message `text` to `stream` (stdout or stderr). On a
// Windows console: as UTF-16 through WriteConsoleW. To a pipe or a file, and
// on POSIX: the UTF-8 bytes, standard output without a buffer
// (WriteStandardStream). Returns 0, or the system's error number.
int ConsoleWrite(std::FILE* stream, std::string_view text);

// Standard input, byte for byte. Closing it leaves the process's standard
// input open.
class StandardInput final : public ByteSource {
 public:
  // Throws ConversionError (subject Source) on a read error.
  std::size_t Read(char* into, std::size_t capacity) override;
};

// The ConversionError (subject Source) for a read of standard input that
// failed with the system's error number `error`.
[[noreturn]] void ThrowStandardInputNotRead(int error);

// The process's own output streams, as destinations.
enum class StandardStream { None, Output, Error };

// Which output stream `path` names, if any: the file (or pipe, or terminal)
// this process writes its standard output or error to, reached by any name
// ("/dev/stdout", "/proc/self/fd/1", the log file's own name, ...). Such a
// destination is written as a stream: replacing the file would take it from
// under the stream, and what was written there before would be lost. A
// stream that was closed at start-up is no destination.
StandardStream StandardStreamAt(const std::string& path);

// Writes all of `bytes` to `stream` (Output or Error) as they are: no
// line-end translation, no C library buffer, so a failure is known at once.
// Returns 0, or the system's error number for SystemErrorText.
int WriteStandardStream(StandardStream stream, std::string_view bytes) noexcept;

// True when standard input is a regular file and `path` is that file: it is
// then the source, and must not be the destination.
bool IsStandardInput(const std::string& path);

// A program started with a standard stream closed ("2>&-") would hand that
// stream's number to the next file it opens, and then write its messages
// into that file. This gives each closed one a descriptor on which reading
// and writing fail, so the number stays taken and the failure shows.
void ReserveStandardStreams() noexcept;

}  // namespace korvane
