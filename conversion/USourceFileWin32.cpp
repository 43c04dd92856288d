#include "USourceFile.h"

#include <windows.h>

#include "UPlatform.h"
#include "UWin32Text.h"

namespace korvane {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

SourceFile::SourceFile(const std::string& path) {
  std::wstring wide = WidePath(path);
  // Others may read the source while it is converted, not change it.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A folder cannot be opened as a file at all: say what it is rather than
    // "access denied".
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ThrowSourceNotAFile(true);
    }
    ThrowSourceNotOpened(static_cast<int>(error));
  }
  // Device names (CON, NUL, COM1, ... in any folder) and pipes open too.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    ThrowSourceNotAFile(false);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

SourceFile::~SourceFile() { Close(); }

std::size_t SourceFile::Read(char* into, std::size_t capacity) {
  if (handle_ == kClosed) return 0;
  // ReadFile counts in 32 bits.
  DWORD want = static_cast<DWORD>(capacity < (1u << 30) ? capacity : (1u << 30));
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), into, want, &got, nullptr)) {
    ThrowSourceNotRead(static_cast<int>(::GetLastError()));
  }
  return got;
}

void SourceFile::Close() noexcept {
  if (handle_ != kClosed) ::CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

}  // namespace korvane
