#include "UPlatform.h"

#include <windows.h>

#include "UWin32Text.h"

namespace korvane {

// Gives the UTF-16 form of `path` for the system's wide calls. Short or already prefixed paths
// come back merely converted; longer ones are made absolute and given the "\\?\" prefix. When the
// system can't resolve the path, the plain conversion is returned, so the caller's own file call
// reports the error.
std::wstring WidePath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  // The temporary file's name adds a few characters to the destination's,
  // so the prefix is taken a little before the limit itself.
  constexpr std::size_t kClassicLimit = MAX_PATH - 20;
  // MAX_PATH is 260, so a path of 239 UTF-16 units is returned as it is and one of 240 goes on.
  // Prefixing a path twice would spoil it, hence the second test.
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  // Asked with no buffer, the call counts the terminating null; once it succeeds it does not. A
  // full path of 250 units gives 251 here, then 250 below, and the final resize drops the null.
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  // A result that does not fit means the full path grew between the two calls, as when the current
  // directory changes.
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  // "\\?\" paths take no "/" and no "." or ".." components: GetFullPathNameW
  // has removed those.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  // A network path trades its two leading backslashes for the UNC form above: "\\server\share\f"
  // gives "\\?\UNC\server\share\f". A drive path is only prefixed: "C:\d\f" gives "\\?\C:\d\f".
  return L"\\\\?\\" + full;
}

// Qt and many programs hand over "/" paths on Windows; both slashes and the
// drive's colon end a component.
std::string_view PathSeparators() { return "\\/:"; }

bool FileNamesIgnoreCase() { return true; }

bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  // A failed query, for a missing file or a refused one alike, counts as no file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingEntry(const std::string& path) {
  if (path.empty()) return false;
  std::wstring wide = WidePath(path);
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD error = ::GetLastError();
  // A name no file can have ("*" or "<" in it, a file taken as a folder) is
  // not there either: only an answer that leaves room for an entry the
  // program cannot see (access refused, a share) counts as one.
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
      error == ERROR_DIRECTORY)
    return false;
  if (error != ERROR_FILE_NOT_FOUND) return true;
  // A link that leads nowhere is "not found" too under wine; the folder's
  // listing still holds its name (wine then answers "no more files" where
  // a name that is not there is "not found").
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    return true;
  }
  error = ::GetLastError();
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

// The errors the file layer and the standard streams can meet, with the
// POSIX build's fault where both meet the same case. A table, as several
// codes share a fault.
struct ErrorFault {
  DWORD error;
  FileFault fault;
};
// Not named by mingw-w64's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

constexpr ErrorFault kErrorFaults[] = {
    {ERROR_FILE_NOT_FOUND, FileFault::NotFound},
    {ERROR_PATH_NOT_FOUND, FileFault::NotFound},
    {ERROR_BAD_PATHNAME, FileFault::NotFound},
    {ERROR_ACCESS_DENIED, FileFault::PermissionDenied},
    {ERROR_PRIVILEGE_NOT_HELD, FileFault::PermissionDenied},
    {ERROR_WRITE_PROTECT, FileFault::WriteProtectedMedium},
    {ERROR_FILE_READ_ONLY, FileFault::ReadOnlyFile},
    {ERROR_DISK_FULL, FileFault::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FileFault::DiskFull},
    {kDiskQuotaExceeded, FileFault::QuotaExceeded},
    {ERROR_FILENAME_EXCED_RANGE, FileFault::NameTooLong},
    {ERROR_BUFFER_OVERFLOW, FileFault::NameTooLong},
    {ERROR_SHARING_VIOLATION, FileFault::OpenElsewhere},
    {ERROR_LOCK_VIOLATION, FileFault::LockedElsewhere},
    {ERROR_USER_MAPPED_FILE, FileFault::OpenElsewhere},
    {ERROR_DELETE_PENDING, FileFault::BeingDeleted},
    {ERROR_INVALID_NAME, FileFault::BadFileName},
    {ERROR_DIRECTORY, FileFault::BadFolderName},
    {ERROR_INVALID_HANDLE, FileFault::StreamClosed},
    {ERROR_BROKEN_PIPE, FileFault::PipeClosed},
    {ERROR_NO_DATA, FileFault::PipeClosed},
    {ERROR_PIPE_NOT_CONNECTED, FileFault::PipeClosed},
    {ERROR_TOO_MANY_OPEN_FILES, FileFault::TooManyOpenInProgram},
    {ERROR_FILE_EXISTS, FileFault::AlreadyExists},
    {ERROR_ALREADY_EXISTS, FileFault::AlreadyExists},
    {ERROR_CANT_RESOLVE_FILENAME, FileFault::LinkLoop},
    {ERROR_CANT_ACCESS_FILE, FileFault::UnknownLinkKind},
    {ERROR_NOT_A_REPARSE_POINT, FileFault::BadLink},
    {ERROR_BUSY, FileFault::Busy},
    {ERROR_NOT_READY, FileFault::DriveNotReady},
    {ERROR_NOT_ENOUGH_MEMORY, FileFault::OutOfMemory},
    {ERROR_OUTOFMEMORY, FileFault::OutOfMemory},
    {ERROR_NO_SYSTEM_RESOURCES, FileFault::NoSystemResources},
    {ERROR_NOT_SAME_DEVICE, FileFault::OtherDrive},
    {ERROR_DIR_NOT_EMPTY, FileFault::FolderNotEmpty},
    {ERROR_INVALID_PARAMETER, FileFault::RefusedByFileSystem},
    {ERROR_INVALID_FUNCTION, FileFault::RefusedByFileSystem},
    {ERROR_NOT_SUPPORTED, FileFault::NotSupported},
    {ERROR_CALL_NOT_IMPLEMENTED, FileFault::NoSuchFunction},
    {ERROR_CRC, FileFault::InputOutput},
    {ERROR_READ_FAULT, FileFault::InputOutput},
    {ERROR_WRITE_FAULT, FileFault::InputOutput},
    {ERROR_GEN_FAILURE, FileFault::InputOutput},
    {ERROR_IO_DEVICE, FileFault::InputOutput},
    {ERROR_FILE_CORRUPT, FileFault::FileSystemDamaged},
    {ERROR_DISK_CORRUPT, FileFault::FileSystemDamaged},
    {ERROR_FILE_INVALID, FileFault::FileGone},
    {ERROR_DEV_NOT_EXIST, FileFault::NoSuchDevice},
    {ERROR_BAD_NETPATH, FileFault::NetworkPathNotFound},
    {ERROR_BAD_NET_NAME, FileFault::NetworkShareNotFound},
    {ERROR_NETNAME_DELETED, FileFault::NetworkShareGone},
    {ERROR_UNEXP_NET_ERR, FileFault::NetworkError},
    {ERROR_NETWORK_ACCESS_DENIED, FileFault::NetworkAccessDenied},
    {ERROR_SEM_TIMEOUT, FileFault::TimedOut},
    {ERROR_OPERATION_ABORTED, FileFault::Cancelled},
    {ERROR_INVALID_OWNER, FileFault::OwnerNotSettable},
    {ERROR_INVALID_ACL, FileFault::BadAccessList},
    {ERROR_INVALID_SECURITY_DESCR, FileFault::BadAccessList},
    {ERROR_ENCRYPTION_FAILED, FileFault::EncryptionFailed},
    {ERROR_NO_UNICODE_TRANSLATION, FileFault::NotUnicode},
};

// The system's own sentence in `language`; empty when it has none there.
std::wstring SystemSentence(DWORD error, DWORD language) {
  wchar_t* buffer = nullptr;
  // No arguments are passed for the "%1" marks some sentences hold, so they must be left as they
  // stand. The system allocates the buffer, which LocalFree has to release.
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // On failure the buffer stays null and the length is 0, which gives the empty text callers test
  // for.
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) ::LocalFree(buffer);
  return text;
}

}  // namespace

std::optional<FileFault> FileFaultOf(int error) {
  for (const ErrorFault& entry : kErrorFaults) {
    if (entry.error == static_cast<DWORD>(error)) return entry.fault;
  }
  return std::nullopt;
}

std::string OtherSystemErrorText(int error) {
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
  if (text.empty()) return UnknownSystemErrorText(std::to_string(static_cast<unsigned long>(error)));
  return WideToUtf8(text);
}

void IgnoreFileSizeLimitSignal() {}

std::string ErrorCodeText(const std::error_code& code) {
  if (code.category() == std::system_category()) return SystemErrorText(code.value());
  // The C library's numbers, which are not the system's here: the few a
  // program's resources can run out with.
  struct Condition {
    std::errc condition;
    FileFault fault;
  };
  constexpr Condition kConditions[] = {
      {std::errc::resource_unavailable_try_again, FileFault::TemporarilyUnavailable},
      {std::errc::not_enough_memory, FileFault::OutOfMemory},
      {std::errc::too_many_files_open, FileFault::TooManyOpenInProgram},
      {std::errc::too_many_files_open_in_system, FileFault::TooManyOpenInSystem},
  };
  for (const Condition& entry : kConditions) {
    if (code == entry.condition) return FileFaultText(entry.fault);
  }
  return UnknownSystemErrorText(std::to_string(code.value()), code.message());
}

// A job object's limits are the administrator's; nothing a user sets.
std::string MemoryLimitText() { return {}; }

}  // namespace korvane
