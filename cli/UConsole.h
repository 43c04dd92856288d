#pragma once

// What korvane-convert needs from its console, per platform
// (UConsolePosix.cpp, UConsoleWin32.cpp): its arguments as UTF-8, and a way
// to print UTF-8 text that the terminal shows as written.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Made first thing in main. On Windows the arguments come from the UTF-16
// command line, so any file name survives, and stdout and stderr are set to
// binary so "\n" is written as it is. On POSIX the arguments are the bytes
// given, and SIGXFSZ is ignored so that a write past the file-size limit
// fails like any write instead of killing the program with a temporary file
// left behind.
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

// Writes UTF-8 `text` to `stream` (stdout or stderr). On a Windows console:
// as UTF-16 through WriteConsoleW; to a pipe or a file: the UTF-8 bytes.
void ConsoleWrite(std::FILE* stream, std::string_view text);

#ifdef __MINGW_PRINTF_FORMAT
#define KORVANE_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define KORVANE_PRINTF_FORMAT printf
#endif

// std::fprintf's formatting, ConsoleWrite's output.
[[gnu::format(KORVANE_PRINTF_FORMAT, 2, 3)]] void ConsolePrintf(std::FILE* stream,
                                                                  const char* format, ...);

}  // namespace korvane
