#include "UReplaceFile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <windows.h>
#include <aclapi.h>
// windows.h names ReplaceFileW "ReplaceFile" too; the class is meant here.
#undef ReplaceFile

#include "UConversionError.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UReplaceFileParts.h"
#include "UText.h"
#include "UWin32Text.h"

// The new text goes to a new file in the destination's folder, which is
// flushed and then moved over the destination with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). ReplaceFileW would
// carry the old file's attributes and security over by itself on Windows,
// but under wine it keeps neither, and it leaves a stray "rf*.tmp" behind
// when the destination is held open; so the attributes and an access list of
// the file's own are copied onto the new file here, which both do alike.
//
// Until the move the new file is marked for deletion (as a file opened with
// FILE_FLAG_DELETE_ON_CLOSE, but revocable): a program killed in any way,
// even by TerminateProcess, leaves nothing behind.

namespace korvane {

namespace {

[[noreturn]] void Fail(ReplaceStep step, const std::string& path, DWORD error) {
  ThrowWriteError(step, path, SystemErrorText(static_cast<int>(error)));
}

// The most UTF-16 units a name in a folder may have.
constexpr std::size_t kNameLimit = 255;

// Whether `name` is one of the names Windows keeps for devices in every
// folder, with or without an extension: CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, in any letter case.
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
         stem[3] <= '9';
}

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// What `path` leads to, through its links, without reading or writing it;
// folders too. Invalid when there is nothing there.
UniqueHandle OpenToLookAt(const std::wstring& path) {
  return UniqueHandle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IsLink(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// The name that holds the opened file, as the system tells it: where the
// destination's links lead. Empty when the system cannot say.
std::string FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length);
    length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return WideToUtf8(WithoutLongPrefix(path));
}

// The attributes a replaced file keeps. Read-only is refused before, and the
// others (compressed, encrypted, ...) are the file system's business.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// True when both access lists hold the same entries in the same order.
bool SameEntries(PACL a, PACL b) {
  if (a == nullptr || b == nullptr) return a == b;
  ACL_SIZE_INFORMATION sizeA{};
  ACL_SIZE_INFORMATION sizeB{};
  if (!::GetAclInformation(a, &sizeA, sizeof sizeA, AclSizeInformation) ||
      !::GetAclInformation(b, &sizeB, sizeof sizeB, AclSizeInformation) ||
      sizeA.AceCount != sizeB.AceCount) {
    return false;
  }
  for (DWORD k = 0; k < sizeA.AceCount; ++k) {
    void* entryA = nullptr;
    void* entryB = nullptr;
    if (!::GetAce(a, k, &entryA) || !::GetAce(b, k, &entryB)) return false;
    const auto* headerA = static_cast<const ACE_HEADER*>(entryA);
    const auto* headerB = static_cast<const ACE_HEADER*>(entryB);
    if (headerA->AceSize != headerB->AceSize || std::memcmp(entryA, entryB, headerA->AceSize) != 0) {
      return false;
    }
  }
  return true;
}

bool HasEntriesOfItsOwn(PACL dacl) {
  ACL_SIZE_INFORMATION size{};
  if (dacl == nullptr || !::GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return false;
  for (DWORD k = 0; k < size.AceCount; ++k) {
    void* entry = nullptr;
    if (::GetAce(dacl, k, &entry) && (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0) {
      return true;
    }
  }
  return false;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// ---------------------------------------------------------------------------
// Interruptions. The console's Ctrl-C, close, log-off and shut-down events
// run their handler on a thread of their own while the conversion goes on;
// the one moment the new file is not marked for deletion (between unmarking
// it and moving it into place) is published here, under a lock, for that
// handler to remove it.

std::mutex gPendingLock;
std::wstring* gPendingPath = nullptr;  // the new file's name, during that moment

// Windows ends a program interrupted by Ctrl-C with this status; wine's
// own handler ends it with 0, which a script would read as success.
constexpr UINT kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

BOOL WINAPI RemovePendingAndEnd(DWORD event) {
  {
    std::lock_guard<std::mutex> lock(gPendingLock);
    if (gPendingPath != nullptr) ::DeleteFileW(gPendingPath->c_str());
  }
  // The new file, marked for deletion, goes with the handles the system
  // closes.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::TerminateProcess(::GetCurrentProcess(), kControlCExit);
  return FALSE;  // the next handler, finally the system's, ends the program
}

}  // namespace

// The replacement through handles, a new file marked for deletion until it
// is moved into place.
class PlatformReplacement final : public Replacement {
  using Replacement::Replacement;
  void Examine(bool atCommit);
  void Open();
  void Write(std::string_view bytes) override;
  void KeepAttributesAndSecurity();
  void Commit() override;
  void Discard() noexcept override;

  std::string target_;      // the final path: destination_, or where its links lead
  std::wstring wideTarget_;
  std::wstring wideTemp_;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // the new file, open for writing
  bool exists_ = false;                 // a file to replace, rather than a new one
  FileIdentity identity_;               // ... and which
  bool markedForDeletion_ = false;
  bool committed_ = false;
};

std::unique_ptr<Replacement> StartReplacement(std::string destination) {
  return std::make_unique<PlatformReplacement>(std::move(destination));
}

// Looks at what the destination is, through its links: only a regular file
// that this user may write is replaced (Windows refuses to replace a
// read-only file, wine does not, so the check is ours). At the commit the
// same file must still be there.
void PlatformReplacement::Examine(bool atCommit) {
  std::string where = DestinationWhere(destination_, target_);
  UniqueHandle existing = OpenToLookAt(wideTarget_);
  if (existing.get() == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      if (IsLink(wideTarget_)) Refuse(Refusal::DanglingLink, where);
      if (atCommit && exists_) Refuse(Refusal::MovedMeanwhile, QuotedName(target_));
      return;  // a new file; a missing folder fails when the new file is made
    }
    Fail(ReplaceStep::Reach, destination_, error);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(existing.get(), &info)) {
    info.dwFileAttributes = ::GetFileAttributesW(wideTarget_.c_str());
  }
  // Devices (NUL, CON, COM1, ... in any folder) open too.
  if (::GetFileType(existing.get()) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Refuse(Refusal::NotRegularFile, where);
  }
  bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (!readOnly) {
    // Whether this user may write it, access lists included. Someone else
    // holding it open is no refusal: the move then says what is wrong.
    UniqueHandle writer(::CreateFileW(wideTarget_.c_str(), FILE_WRITE_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    readOnly = writer.get() == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED;
  }
  if (readOnly) Refuse(Refusal::ReadOnly, where);
  if (atCommit) {
    if (exists_ && IdentityOf(info) != identity_) Refuse(Refusal::MovedMeanwhile, QuotedName(target_));
    if (!exists_) return;  // appeared meanwhile: the move will not replace it
  }
  exists_ = true;
  identity_ = IdentityOf(info);
  otherLinks = info.nNumberOfLinks > 1 ? info.nNumberOfLinks - 1 : 0;
}

void PlatformReplacement::Open() {
  target_ = ReplacedFile(destination_);
  wideTarget_ = WidePath(target_);
  const std::string name(NameOf(target_));
  // "CON", "LPT1.asc", ... name a device in every folder; wine lets some
  // of them through as files, then fails further on in other words.
  if (IsDeviceName(name)) Refuse(Refusal::NotRegularFile, DestinationWhere(destination_, target_));
  // A name longer than a folder takes: said so, rather than as the
  // "not found" some file systems answer.
  if (Utf8ToWide(name).size() > kNameLimit) {
    Fail(ReplaceStep::Create, target_, ERROR_FILENAME_EXCED_RANGE);
  }
  Examine(false);

  // A hidden name beside the final one, unpredictable, created exclusively.
  const std::string prefix = std::string(FolderOf(target_)) + TemporaryNamePrefix(name, Utf8ToWide(name).size());
  DWORD error = ERROR_FILE_EXISTS;
  WithUniqueName(prefix, [&](const std::string& candidate) {
    std::wstring wide = WidePath(candidate);
    // DELETE to mark it for deletion; WRITE_DAC and READ_CONTROL to give it
    // the destination's access list.
    file_ = ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC | READ_CONTROL, 0,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      return error != ERROR_FILE_EXISTS;
    }
    wideTemp_ = std::move(wide);
    FILE_DISPOSITION_INFO disposition{TRUE};
    markedForDeletion_ =
        ::SetFileInformationByHandle(file_, FileDispositionInfo, &disposition, sizeof disposition);
    return true;
  });
  if (file_ == INVALID_HANDLE_VALUE) Fail(ReplaceStep::CreateBeside, target_, error);
}

void PlatformReplacement::Write(std::string_view bytes) {
  if (file_ == INVALID_HANDLE_VALUE) Open();
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits.
    DWORD want = static_cast<DWORD>(bytes.size() < (1u << 30) ? bytes.size() : (1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file_, bytes.data(), want, &written, nullptr)) {
      Fail(ReplaceStep::Write, target_, ::GetLastError());
    }
    bytes.remove_prefix(written);
  }
}

// What the old file carried beyond its bytes: its attributes (hidden,
// archive, ...) and, when it has one of its own, its access list. A list it
// only inherits from the folder, the new file inherits alike; one the new
// file already has is not set again (wine maps access lists onto Unix
// permission bits, and not both ways alike: setting the list it reports for
// rw-r--r-- gives rwxrwxr-x). The owner stays the creator's: setting another
// takes a privilege a user does not have.
void PlatformReplacement::KeepAttributesAndSecurity() {
  DWORD attributes = ::GetFileAttributesW(wideTarget_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;  // a new destination

  if ((attributes & kKeptAttributes) != 0) {
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = attributes & kKeptAttributes;
    if (!::SetFileInformationByHandle(file_, FileBasicInfo, &basic, sizeof basic)) {
      Fail(ReplaceStep::KeepAttributes, target_, ::GetLastError());
    }
  }

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = ::GetNamedSecurityInfoW(wideTarget_.c_str(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                        nullptr, &descriptor);
  if (error != ERROR_SUCCESS) Fail(ReplaceStep::ReadRights, target_, error);
  std::unique_ptr<void, decltype(&::LocalFree)> owned(descriptor, &::LocalFree);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
  if (!isProtected && dacl != nullptr && !HasEntriesOfItsOwn(dacl)) return;

  PACL fresh = nullptr;
  PSECURITY_DESCRIPTOR freshDescriptor = nullptr;
  if (::GetSecurityInfo(file_, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &fresh,
                        nullptr, &freshDescriptor) == ERROR_SUCCESS) {
    std::unique_ptr<void, decltype(&::LocalFree)> freshOwned(freshDescriptor, &::LocalFree);
    SECURITY_DESCRIPTOR_CONTROL freshControl = 0;
    ::GetSecurityDescriptorControl(freshDescriptor, &freshControl, &revision);
    if ((freshControl & SE_DACL_PROTECTED) == (control & SE_DACL_PROTECTED) &&
        SameEntries(dacl, fresh)) {
      return;
    }
  }
  error = ::SetSecurityInfo(file_, SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION |
                                (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                             : UNPROTECTED_DACL_SECURITY_INFORMATION),
                            nullptr, nullptr, dacl, nullptr);
  if (error != ERROR_SUCCESS) Fail(ReplaceStep::SetRights, target_, error);
}

void PlatformReplacement::Commit() {
  if (file_ == INVALID_HANDLE_VALUE) Open();
  const bool replacing = exists_;
  Examine(true);
  KeepAttributesAndSecurity();
  if (!::FlushFileBuffers(file_)) {
    Fail(ReplaceStep::Write, target_, ::GetLastError());
  }
  {
    std::lock_guard<std::mutex> lock(gPendingLock);
    if (markedForDeletion_) {
      FILE_DISPOSITION_INFO disposition{FALSE};
      if (!::SetFileInformationByHandle(file_, FileDispositionInfo, &disposition, sizeof disposition)) {
        Fail(ReplaceStep::Write, target_, ::GetLastError());
      }
      markedForDeletion_ = false;
    }
    gPendingPath = &wideTemp_;
  }
  HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
  if (!::CloseHandle(file)) {
    Fail(ReplaceStep::Write, target_, ::GetLastError());
  }
  // A new file must not replace one that appeared meanwhile.
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(wideTemp_.c_str(), wideTarget_.c_str(), flags)) {
    DWORD error = ::GetLastError();
    // A destination another program holds open is "access denied" to the
    // move, whether it shares its deletion or not: say what is really in
    // the way. Opened with no sharing at all, a file open elsewhere answers
    // with a sharing violation.
    if (replacing && error == ERROR_ACCESS_DENIED) {
      UniqueHandle probe(::CreateFileW(wideTarget_.c_str(), FILE_READ_DATA, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      if (probe.get() == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        error = ERROR_SHARING_VIOLATION;
      }
    }
    Fail(replacing ? ReplaceStep::Replace : ReplaceStep::Create, target_, error);
  }
  committed_ = true;
  std::lock_guard<std::mutex> lock(gPendingLock);
  gPendingPath = nullptr;
}

void PlatformReplacement::Discard() noexcept {
  // A file still marked for deletion goes when it is closed.
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  if (!committed_ && !wideTemp_.empty() && !markedForDeletion_) ::DeleteFileW(wideTemp_.c_str());
  std::lock_guard<std::mutex> lock(gPendingLock);
  if (gPendingPath == &wideTemp_) gPendingPath = nullptr;
}

std::string ReplacedFile(const std::string& destination) {
  std::wstring wide = WidePath(destination);
  if (!IsLink(wide)) return destination;
  UniqueHandle file = OpenToLookAt(wide);
  if (file.get() == INVALID_HANDLE_VALUE) return destination;
  std::string path = FinalPath(file.get());
  return path.empty() ? destination : path;
}

void RemoveTemporaryFilesOnInterrupt() { ::SetConsoleCtrlHandler(RemovePendingAndEnd, TRUE); }

}  // namespace korvane
