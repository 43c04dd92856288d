#include "UConsole.h"

#include <cerrno>

#include "UStandardStreams.h"

namespace korvane {

ConsoleSession::ConsoleSession(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

int ConsoleWrite(std::FILE* stream, std::string_view text) {
  if (stream == stdout) return WriteStandardOutput(text);
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : errno;
}

}  // namespace korvane
