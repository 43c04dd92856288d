#include "UReplaceFile.h"

#include <cstring>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>

#include <windows.h>
#include <aclapi.h>
// windows.h names ReplaceFileW "ReplaceFile" too; the class is meant here.
#undef ReplaceFile

#include "UConversionError.h"
#include "UPlatform.h"
#include "UWin32Text.h"

// The new text goes to a new file in the destination's folder, which is
// flushed and then moved over the destination with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). ReplaceFileW would
// carry the old file's attributes and security over by itself on Windows,
// but under wine it keeps neither, and it leaves a stray "rf*.tmp" behind
// when the destination is held open; so the attributes and an explicit DACL
// are copied onto the new file here, which both do alike.

namespace korvane {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& what, const std::string& path, DWORD error) {
  throw ConversionError(ConversionErrorKind::Write, "Write error",
                        what + " \xC2\xAB " + path + " \xC2\xBB : " +
                            SystemErrorText(static_cast<int>(error)));
}

[[noreturn]] void ThrowRefusal(const char* detail) {
  throw ConversionError(ConversionErrorKind::Write, "Write error", detail);
}

// The attributes a replaced file keeps. Read-only is refused before, and the
// others (compressed, encrypted, ...) are the file system's business.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

struct HandleCloser {
  void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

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

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

struct ReplaceFile::Impl {
  explicit Impl(std::string destination) : destination_(std::move(destination)) {}
  ~Impl() { Discard(); }
  void Open();
  void CheckTarget();
  void Write(std::string_view bytes);
  void KeepAttributesAndSecurity();
  void Commit();
  void Discard() noexcept;

  std::string destination_;
  std::string target_;
  std::wstring wideTarget_;
  std::wstring wideTemp_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool committed_ = false;
};

ReplaceFile::ReplaceFile(std::string destination)
    : impl_(std::make_unique<Impl>(std::move(destination))) {}

ReplaceFile::~ReplaceFile() = default;

void ReplaceFile::Write(std::string_view bytes) { impl_->Write(bytes); }

void ReplaceFile::Commit() { impl_->Commit(); }

const std::string& ReplaceFile::Target() const noexcept { return impl_->target_; }

// Refuses a destination that is a folder, a device or read-only. (Windows
// itself refuses to replace a read-only file; wine does not, so the check is
// ours.)
void ReplaceFile::Impl::CheckTarget() {
  UniqueHandle existing(::CreateFileW(wideTarget_.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (existing.get() == INVALID_HANDLE_VALUE) {
    existing.release();
    return;  // a new file, or one the replacement itself will fail on
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(existing.get()) != FILE_TYPE_DISK ||
      (::GetFileInformationByHandle(existing.get(), &info) &&
       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    ThrowRefusal("la destination n'est pas un fichier ordinaire");
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ThrowRefusal("la destination est en lecture seule");
  }
}

void ReplaceFile::Impl::Open() {
  target_ = destination_;
  wideTarget_ = WidePath(target_);
  // A symbolic link stays a link: the file it leads to is replaced.
  DWORD attributes = ::GetFileAttributesW(wideTarget_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    UniqueHandle linked(::CreateFileW(wideTarget_.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (linked.get() == INVALID_HANDLE_VALUE) {
      linked.release();
    } else {
      std::wstring finalPath(MAX_PATH, L'\0');
      DWORD length = ::GetFinalPathNameByHandleW(linked.get(), finalPath.data(),
                                                 static_cast<DWORD>(finalPath.size()), 0);
      if (length >= finalPath.size()) {
        finalPath.resize(length);
        length = ::GetFinalPathNameByHandleW(linked.get(), finalPath.data(),
                                             static_cast<DWORD>(finalPath.size()), 0);
      }
      if (length > 0 && length < finalPath.size()) {
        finalPath.resize(length);
        target_ = WideToUtf8(WithoutLongPrefix(finalPath));
        wideTarget_ = WidePath(target_);
      }
    }
  }
  CheckTarget();

  const std::string separators(PathSeparators());
  std::size_t cut = target_.find_last_of(separators);
  std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
  std::string prefix = target_.substr(0, nameStart) + "." + target_.substr(nameStart) + ".";
  // An unpredictable name, created exclusively.
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string name = prefix;
    for (int k = 0; k < 6; ++k) name += kChars[random() % (sizeof kChars - 1)];
    std::wstring wide = WidePath(name);
    // WRITE_DAC and READ_CONTROL: the destination's security is copied onto
    // it before it takes the destination's place.
    file_ = ::CreateFileW(wide.c_str(), GENERIC_WRITE | WRITE_DAC | READ_CONTROL, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) {
      wideTemp_ = std::move(wide);
      return;
    }
    error = ::GetLastError();
  }
  ThrowWriteError("impossible de cr\xC3\xA9" "er un fichier dans le dossier de", target_, error);
}

void ReplaceFile::Impl::Write(std::string_view bytes) {
  if (file_ == INVALID_HANDLE_VALUE) Open();
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits.
    DWORD want = static_cast<DWORD>(bytes.size() < (1u << 30) ? bytes.size() : (1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file_, bytes.data(), want, &written, nullptr)) {
      ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, ::GetLastError());
    }
    bytes.remove_prefix(written);
  }
}

// What the old file carried beyond its bytes: its attributes (hidden,
// archive, ...) and, when it has one of its own, its access list. A list it
// only inherits from the folder, the new file inherits alike; one the new
// file already has is not set again (wine maps access lists onto Unix
// permission bits, and not both ways alike: setting the list it reports for
// rw-r--r-- gives rwxrwxr-x).
void ReplaceFile::Impl::KeepAttributesAndSecurity() {
  DWORD attributes = ::GetFileAttributesW(wideTarget_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;  // a new destination

  if ((attributes & kKeptAttributes) != 0) {
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = attributes & kKeptAttributes;
    if (!::SetFileInformationByHandle(file_, FileBasicInfo, &basic, sizeof basic)) {
      ThrowWriteError("attributs impossibles \xC3\xA0 fixer pour", target_, ::GetLastError());
    }
  }

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = ::GetNamedSecurityInfoW(wideTarget_.c_str(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                        nullptr, &descriptor);
  if (error != ERROR_SUCCESS) ThrowWriteError("droits illisibles pour", target_, error);
  std::unique_ptr<void, decltype(&::LocalFree)> owner(descriptor, &::LocalFree);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
  bool explicitEntries = false;
  ACL_SIZE_INFORMATION size{};
  if (dacl != nullptr && ::GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) {
    for (DWORD k = 0; k < size.AceCount && !explicitEntries; ++k) {
      void* entry = nullptr;
      if (::GetAce(dacl, k, &entry)) {
        explicitEntries = (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0;
      }
    }
  }
  if (!isProtected && !explicitEntries && dacl != nullptr) return;
  PACL fresh = nullptr;
  PSECURITY_DESCRIPTOR freshDescriptor = nullptr;
  if (::GetSecurityInfo(file_, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &fresh,
                        nullptr, &freshDescriptor) == ERROR_SUCCESS) {
    std::unique_ptr<void, decltype(&::LocalFree)> freshOwner(freshDescriptor, &::LocalFree);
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
  if (error != ERROR_SUCCESS) ThrowWriteError("droits impossibles \xC3\xA0 fixer pour", target_, error);
}

void ReplaceFile::Impl::Commit() {
  if (file_ == INVALID_HANDLE_VALUE) Open();
  // Looked at again: the destination may have changed while the text was
  // being made.
  CheckTarget();
  KeepAttributesAndSecurity();
  if (!::FlushFileBuffers(file_)) {
    ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, ::GetLastError());
  }
  HANDLE file = std::exchange(file_, INVALID_HANDLE_VALUE);
  if (!::CloseHandle(file)) {
    ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, ::GetLastError());
  }
  if (!::MoveFileExW(wideTemp_.c_str(), wideTarget_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowWriteError("impossible de remplacer", target_, ::GetLastError());
  }
  committed_ = true;
}

void ReplaceFile::Impl::Discard() noexcept {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  if (!committed_ && !wideTemp_.empty()) ::DeleteFileW(wideTemp_.c_str());
  wideTemp_.clear();
}

}  // namespace korvane
