#pragma once

// What korvane-convert needs from its console, per platform
// (UConsolePosix.cpp, UConsoleWin32.cpp): its arguments as UTF-8, and a way
// to print UTF-8 messages that the terminal shows as written.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;  // into arguments_, ending with a null
};

// Writes the UTF-8 message `text` to `stream` (stdout or stderr). On a
// Windows console: as UTF-16 through WriteConsoleW. To a pipe or a file, and
// on POSIX: the UTF-8 bytes, standard output without a buffer
// (WriteStandardOutput). Returns 0, or the system's error number.
int ConsoleWrite(std::FILE* stream, std::string_view text);

}  // namespace korvane
