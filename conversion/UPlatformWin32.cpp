#include "UPlatform.h"

#include <windows.h>

#include "UWin32Text.h"

namespace korvane {

namespace {

std::wstring Decode(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                          length);
  }
  return wide;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) { return Decode(CP_UTF8, text); }

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          length, nullptr, nullptr);
  }
  return narrow;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  // The temporary file's name adds a few characters to the destination's,
  // so the prefix is taken a little before the limit itself.
  constexpr std::size_t kClassicLimit = MAX_PATH - 20;
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  // "\\?\" paths take no "/" and no "." or ".." components: GetFullPathNameW
  // has removed those.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Qt and many programs hand over "/" paths on Windows; both slashes and the
// drive's colon end a component.
std::string_view PathSeparators() { return "\\/:"; }

bool FileNamesIgnoreCase() { return true; }

bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string* paths[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    HANDLE file = ::CreateFileW(WidePath(*paths[k]).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL known = ::GetFileInformationByHandle(file, &info[k]);
    ::CloseHandle(file);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::string Windows1252ToUtf8(std::string_view bytes) { return WideToUtf8(Decode(1252, bytes)); }

std::string SystemErrorText(int error) {
  // The errors people meet with files, in French whatever the system's
  // language, and in the POSIX build's words. Others keep the system's.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "fichier ou dossier introuvable";
    case ERROR_ACCESS_DENIED: return "permission refus\xC3\xA9" "e";
    case ERROR_WRITE_PROTECT: return "support prot\xC3\xA9g\xC3\xA9 en \xC3\xA9" "criture";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "plus de place sur le disque";
    case ERROR_FILENAME_EXCED_RANGE: return "nom de fichier trop long";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "fichier en cours d'utilisation par un autre programme";
    case ERROR_INVALID_NAME: return "nom de fichier incorrect";
    case ERROR_INVALID_HANDLE: return "flux ferm\xC3\xA9";
    default: break;
  }
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's sentences end in ".\r\n"; here they end a line of our own.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  if (!text.empty() && text.back() == L'.') text.pop_back();
  if (text.empty()) return "erreur " + std::to_string(static_cast<unsigned long>(error));
  return WideToUtf8(text);
}

}  // namespace korvane
