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

std::string ReadFootprintTableFile(const std::string& path, std::size_t limit) {
  std::wstring wide = WidePath(path);
  // A spreadsheet that has the table open keeps it open for writing: read it
  // all the same.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      FootprintTableReadError(path, "la table d'empreintes est un dossier");
    }
    FootprintTableReadError(path, "impossible d'ouvrir la table d'empreintes : " +
                        SystemErrorText(static_cast<int>(error)));
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    FootprintTableReadError(path, "la table d'empreintes n'est pas un fichier ordinaire");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      DWORD error = ::GetLastError();
      ::CloseHandle(file);
      FootprintTableReadError(path, "erreur de lecture de la table d'empreintes : " +
                          SystemErrorText(static_cast<int>(error)));
    }
    if (got == 0) break;
    if (bytes.size() + got > limit) {
      ::CloseHandle(file);
      FootprintTableReadError(path, "plus de " + std::to_string(limit / (1024 * 1024)) +
                          " Mo : ce n'est pas une table d'empreintes");
    }
    bytes.append(buffer, got);
  }
  ::CloseHandle(file);
  return bytes;
}

}  // namespace korvane
