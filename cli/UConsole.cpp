/*
 * Measures a printf-style message, then formats it into one string for ConsoleWrite.
 */
#include "UConsole.h"

#include <cstdarg>

namespace korvane {

void ConsolePrintf(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up `args`; formatting needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    // Drops the terminating null vsnprintf needed room for.
    text.resize(static_cast<std::size_t>(length));
    ConsoleWrite(stream, text);
  }
  va_end(again);
}

}  // namespace korvane
