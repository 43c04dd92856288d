#include "UConsole.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "UStandardStreams.h"
#include "UWin32Text.h"

namespace korvane {

ConsoleSession::ConsoleSession(int argc, char** argv) {
  // msvcrt would otherwise write every "\n" as "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments_.push_back(WideToUtf8(wide[i]));
    ::LocalFree(wide);
  } else {
    arguments_.assign(argv, argv + argc);  // the ANSI ones, better than none
  }
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

int ConsoleWrite(std::FILE* stream, std::string_view text) {
  HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    if (stream == stdout) return WriteStandardOutput(text);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : ERROR_WRITE_FAULT;
  }
  // A console shows UTF-16 as it is, whatever its code page.
  std::fflush(stream);
  std::wstring wide = Utf8ToWide(text);
  const wchar_t* at = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    std::size_t want = left < 16384 ? left : 16384;
    if (want < left && at[want - 1] >= 0xD800 && at[want - 1] < 0xDC00) --want;  // whole pairs
    DWORD written = 0;
    if (!::WriteConsoleW(handle, at, static_cast<DWORD>(want), &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    at += written;
    left -= written;
  }
  return 0;
}

}  // namespace korvane
