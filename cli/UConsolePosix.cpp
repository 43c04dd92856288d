#include "UConsole.h"

#include <csignal>

namespace korvane {

ConsoleSession::ConsoleSession(int argc, char** argv) : arguments_(argv, argv + argc) {
  std::signal(SIGXFSZ, SIG_IGN);
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

void ConsoleWrite(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace korvane
