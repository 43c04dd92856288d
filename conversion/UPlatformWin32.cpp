#include "UPlatform.h"

#include <windows.h>

#include "UWin32Text.h"

namespace korvane {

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

bool IsExistingEntry(const std::string& path) {
  if (path.empty()) return false;
  if (::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL known = ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// Every error the file layer and the standard streams can meet, in French
// whatever the system's language, and in the POSIX build's words where both
// meet the same case. A table, as several codes share a text.
struct ErrorText {
  DWORD error;
  const char* text;
};
// Not named by mingw-w64's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

constexpr ErrorText kErrorTexts[] = {
    {ERROR_FILE_NOT_FOUND, "fichier ou dossier introuvable"},
    {ERROR_PATH_NOT_FOUND, "fichier ou dossier introuvable"},
    {ERROR_BAD_PATHNAME, "fichier ou dossier introuvable"},
    {ERROR_ACCESS_DENIED, "permission refusée"},
    {ERROR_PRIVILEGE_NOT_HELD, "permission refusée"},
    {ERROR_WRITE_PROTECT, "support protégé en écriture"},
    {ERROR_FILE_READ_ONLY, "fichier en lecture seule"},
    {ERROR_DISK_FULL, "plus de place sur le disque"},
    {ERROR_HANDLE_DISK_FULL, "plus de place sur le disque"},
    {kDiskQuotaExceeded, "quota de disque dépassé"},
    {ERROR_FILENAME_EXCED_RANGE, "nom de fichier trop long"},
    {ERROR_BUFFER_OVERFLOW, "nom de fichier trop long"},
    {ERROR_SHARING_VIOLATION, "le fichier est ouvert par un autre programme"},
    {ERROR_LOCK_VIOLATION, "le fichier est verrouillé par un autre programme"},
    {ERROR_USER_MAPPED_FILE, "le fichier est ouvert par un autre programme"},
    {ERROR_DELETE_PENDING, "le fichier est en cours de suppression"},
    {ERROR_INVALID_NAME, "nom de fichier incorrect"},
    {ERROR_DIRECTORY, "nom de dossier incorrect"},
    {ERROR_INVALID_HANDLE, "flux fermé"},
    {ERROR_BROKEN_PIPE, "tube fermé par le programme qui le lisait"},
    {ERROR_NO_DATA, "tube fermé par le programme qui le lisait"},
    {ERROR_PIPE_NOT_CONNECTED, "tube fermé par le programme qui le lisait"},
    {ERROR_TOO_MANY_OPEN_FILES, "trop de fichiers ouverts par le programme"},
    {ERROR_FILE_EXISTS, "un fichier de ce nom existe déjà"},
    {ERROR_ALREADY_EXISTS, "un fichier de ce nom existe déjà"},
    {ERROR_CANT_RESOLVE_FILENAME, "trop de liens symboliques à suivre (une boucle de liens ?)"},
    {ERROR_CANT_ACCESS_FILE, "fichier inaccessible (un lien d'un type inconnu ?)"},
    {ERROR_NOT_A_REPARSE_POINT, "lien incorrect"},
    {ERROR_BUSY, "ressource occupée"},
    {ERROR_NOT_READY, "lecteur non prêt"},
    {ERROR_NOT_ENOUGH_MEMORY, "mémoire insuffisante"},
    {ERROR_OUTOFMEMORY, "mémoire insuffisante"},
    {ERROR_NO_SYSTEM_RESOURCES, "ressources système insuffisantes"},
    {ERROR_NOT_SAME_DEVICE, "les deux noms sont sur des lecteurs différents"},
    {ERROR_DIR_NOT_EMPTY, "le dossier n'est pas vide"},
    {ERROR_INVALID_PARAMETER, "opération refusée par le système de fichiers"},
    {ERROR_INVALID_FUNCTION, "opération refusée par le système de fichiers"},
    {ERROR_NOT_SUPPORTED, "opération que ce système de fichiers ne permet pas"},
    {ERROR_CALL_NOT_IMPLEMENTED, "fonction absente de ce système"},
    {ERROR_CRC, "erreur d'entrée-sortie"},
    {ERROR_READ_FAULT, "erreur d'entrée-sortie"},
    {ERROR_WRITE_FAULT, "erreur d'entrée-sortie"},
    {ERROR_GEN_FAILURE, "erreur d'entrée-sortie"},
    {ERROR_IO_DEVICE, "erreur d'entrée-sortie"},
    {ERROR_FILE_CORRUPT, "système de fichiers endommagé"},
    {ERROR_DISK_CORRUPT, "système de fichiers endommagé"},
    {ERROR_FILE_INVALID, "fichier devenu inaccessible"},
    {ERROR_DEV_NOT_EXIST, "périphérique inexistant"},
    {ERROR_BAD_NETPATH, "chemin réseau introuvable"},
    {ERROR_BAD_NET_NAME, "partage réseau introuvable"},
    {ERROR_NETNAME_DELETED, "partage réseau devenu inaccessible"},
    {ERROR_UNEXP_NET_ERR, "erreur réseau"},
    {ERROR_NETWORK_ACCESS_DENIED, "accès réseau refusé"},
    {ERROR_SEM_TIMEOUT, "délai d'attente dépassé"},
    {ERROR_OPERATION_ABORTED, "opération annulée"},
    {ERROR_INVALID_OWNER, "propriétaire impossible à donner"},
    {ERROR_INVALID_ACL, "liste d'accès incorrecte"},
    {ERROR_INVALID_SECURITY_DESCR, "liste d'accès incorrecte"},
    {ERROR_ENCRYPTION_FAILED, "chiffrement impossible"},
    {ERROR_NO_UNICODE_TRANSLATION, "nom impossible à écrire en Unicode"},
};

// The system's own sentence in `language`; empty when it has none there.
std::wstring SystemSentence(DWORD error, DWORD language) {
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) ::LocalFree(buffer);
  return text;
}

}  // namespace

const char* FileErrorText(int error) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.error == static_cast<DWORD>(error)) return entry.text;
  }
  return nullptr;
}

std::string SystemErrorText(int error) {
  if (const char* text = FileErrorText(error)) return text;
  // The system's French sentence where it has one, else its own language's.
  const auto code = static_cast<DWORD>(error);
  std::wstring text = SystemSentence(code, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
  if (text.empty()) text = SystemSentence(code, 0);
  // The system's sentences end in ".\r\n"; here they end a line of our own.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  if (!text.empty() && text.back() == L'.') text.pop_back();
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  if (text.empty()) return "erreur système n° " + std::to_string(static_cast<unsigned long>(error));
  return WideToUtf8(text);
}

void IgnoreFileSizeLimitSignal() {}

std::thread StartWorkerThread(std::function<void()> work) { return std::thread(std::move(work)); }

}  // namespace korvane
