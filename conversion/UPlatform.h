#pragma once

// What the core needs from the operating system beyond files, answered per
// platform in UPlatformPosix.cpp or UPlatformWin32.cpp. Paths are bytes as
// the file system names them on POSIX, and UTF-8 on Windows (whose layer
// turns them into UTF-16 for the system).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvane {

// Characters that end a path component: "/" on POSIX; "\", "/" and the
// drive's ":" on Windows, where callers hand over paths in either form.
std::string_view PathSeparators();

// True where the file system takes "a.ASC" and "a.asc" for one file.
bool FileNamesIgnoreCase();

// True when the file system holds a file that is not a directory under `path`.
bool IsExistingFile(const std::string& path);

// True when the file system holds an entry of that name, whatever it is and
// wherever a link in it leads: a link that leads nowhere or to itself, a
// folder, a pipe. Only a name that is not there at all (nor a folder on its
// way) is false; a folder on the way that cannot be searched answers true,
// as the entry may be there.
bool IsExistingEntry(const std::string& path);

// Which file a path leads to, through any links: the device and inode here;
// on Windows the volume serial number and file index
// (GetFileInformationByHandle on a handle opened with
// FILE_FLAG_BACKUP_SEMANTICS, so that links are followed), which also
// catches two spellings of one name. Ordered, so that a set of them tells at
// once whether a file was met before.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The file `path` leads to; nothing when it does not exist or cannot be
// reached.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// True when both paths lead, through any links, to one existing file (see
// IdentifyFile). False when either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);

// What went wrong with a file, whatever the system said it with: each
// platform maps its own error numbers (errno, GetLastError()) onto these,
// and each has one French text, the same on every platform.
enum class FileFault {
  NotFound,
  PermissionDenied,
  NotPermitted,
  ReadOnlyFileSystem,
  DiskFull,
  QuotaExceeded,
  NameTooLong,
  IsAFolder,
  NotAFolder,
  FolderNotEmpty,
  InputOutput,
  StreamClosed,
  FileTooLarge,
  LinkLoop,
  BusyMountPoint,
  AlreadyExists,
  PipeClosed,
  TooManyOpenInProgram,
  TooManyOpenInSystem,
  OutOfMemory,
  ProgramFileBusy,
  OtherFileSystem,
  TooManyLinks,
  RefusedByFileSystem,
  DeviceAbsent,
  NoSuchDevice,
  NoMedium,
  TooLargeToDescribe,
  TemporarilyUnavailable,
  Interrupted,
  NotSupported,
  NoAttribute,
  AttributeTooLarge,
  AttributeListTooLong,
  NoSuchFunction,
  StaleNetworkFile,
  TimedOut,
  NotConnected,
  ConnectionReset,
  NetworkLinkCut,
  CommunicationError,
  RemoteInputOutput,
  FileSystemDamaged,
  NoLockLeft,
  DeadlockAvoided,
  NoBufferLeft,
  KeyMissing,
  KeyExpired,
  KeyRevoked,
  Cancelled,
  BadAddress,
  NotSeekable,
  WriteProtectedMedium,
  ReadOnlyFile,
  OpenElsewhere,
  LockedElsewhere,
  BeingDeleted,
  BadFileName,
  BadFolderName,
  UnknownLinkKind,
  BadLink,
  Busy,
  DriveNotReady,
  NoSystemResources,
  OtherDrive,
  FileGone,
  NetworkPathNotFound,
  NetworkShareNotFound,
  NetworkShareGone,
  NetworkError,
  NetworkAccessDenied,
  OwnerNotSettable,
  BadAccessList,
  EncryptionFailed,
  NotUnicode,
  NoInodeLeft,
};

// The French text of `fault`.
const char* FileFaultText(FileFault fault);

// The fault an error number of this system stands for, if the file layer
// knows it (UPlatformPosix.cpp, UPlatformWin32.cpp).
std::optional<FileFault> FileFaultOf(int error);

// The system's own words for an error number (errno, or GetLastError()),
// in French: the program's own text for every error the file layer can
// meet, else the system's French text, else the number with the system's
// text.
std::string SystemErrorText(int error);

// The program's own French text for an error the file layer can meet, or
// null for any other number.
const char* FileErrorText(int error);

// The system's words for an error the file layer does not know, per
// platform: its French text where it has one, else "erreur système n° N"
// (UnknownSystemErrorText).
std::string OtherSystemErrorText(int error);

// "erreur système n° NUMBER", with the system's own words after it in
// parentheses when there are some.
std::string UnknownSystemErrorText(const std::string& number, const std::string& words = {});

// SystemErrorText() for the code of a std::system_error, which the standard
// library gives in the C library's numbers (errno) or the system's.
std::string ErrorCodeText(const std::error_code& code);

// The limit set on the process that memory ran into, in French ("l'espace
// d'adressage du programme est limité à 48 Mo (ulimit -v)"); empty when no
// such limit is set. A user who sees "mémoire insuffisante" on a machine with
// gigabytes free learns why.
std::string MemoryLimitText();

// A write past the file-size limit (ulimit -f) must fail like any write, with
// EFBIG, rather than kill the program (SIGXFSZ) with a temporary file left
// behind. Called first thing by both programs; Windows has no such limit.
void IgnoreFileSizeLimitSignal();

}  // namespace korvane
