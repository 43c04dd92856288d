/*
 * Finds the user's footprint table below %APPDATA% and reads its bytes through a Win32 handle. The
 * constructor opens the path and checks that it is a disk file before storing the handle in
 * handle_, which Read then advances through and the destructor closes. Failures go to the shared
 * Throw functions with the path and, for open and read errors, the Windows error code.
 */
#include "UFootprintTable.h"

#include <windows.h>

#include "UPlatform.h"
#include "UWin32Text.h"

namespace korvane {

std::string UserFootprintTablePath() {
  DWORD length = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring folder(length, L'\0');
  length = ::GetEnvironmentVariableW(L"APPDATA", folder.data(), length);
  // The first call counts the terminating NUL and a successful second one does not: "C:\Users\a"
  // gives 11, then 10. A result of 11 or more means the value grew in between and was not copied.
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  // A relative %APPDATA% would name a folder of wherever the program happens
  // to run: only "C:\..." or "\\server\..." is taken.
  const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
  const bool share = folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && folder[0] == folder[1];
  if (!drive && !share) return {};
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return WideToUtf8(folder) + "Korvane\\empreintes.csv";
}

FootprintTableFile::FootprintTableFile(const std::string& path) : path_(path) {
  std::wstring wide = WidePath(path);
  // A spreadsheet that has the table open keeps it open for writing: read it
  // all the same.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Saved first, since the attribute query below may overwrite it. Opening a directory without
    // FILE_FLAG_BACKUP_SEMANTICS fails, so only its attributes tell it from other failures.
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ThrowFootprintTableNotAFile(path, true);
    }
    ThrowFootprintTableNotOpened(path, static_cast<int>(error));
  }
  // Pipes and consoles can open successfully too. The handle is closed by hand because a
  // constructor that throws never runs its destructor.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    ThrowFootprintTableNotAFile(path, false);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

FootprintTableFile::~FootprintTableFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::size_t FootprintTableFile::Read(char* into, std::size_t capacity) {
  // ReadFile counts in 32 bits.
  DWORD want = static_cast<DWORD>(capacity < (1u << 30) ? capacity : (1u << 30));
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into, want, &got, nullptr)) {
    ThrowFootprintTableNotRead(path_, static_cast<int>(::GetLastError()));
  }
  // May be less than asked for; 0 means the end of the file.
  return got;
}

}  // namespace korvane
