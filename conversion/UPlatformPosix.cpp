/*
 * Answers the platform questions with POSIX calls: stat and lstat for paths, getrlimit for memory
 * limits, and a table from errno to FileFault for errors. ErrorCodeText hands codes of the two
 * standard categories to SystemErrorText, which tries FileFaultOf before OtherSystemErrorText;
 * that one prefers the C library's French text and otherwise prints the number with strerror's
 * words. The locale objects behind the French text are opened on first use and kept until the
 * program ends.
 */
#include "UPlatform.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>

#include <locale.h>
#include <signal.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace korvane {

std::string_view PathSeparators() { return "/"; }

bool FileNamesIgnoreCase() { return false; }

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts, while S_ISREG turns down folders,
  // pipes and devices. A stat that fails for whatever reason gives false, unlike in
  // IsExistingEntry.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsExistingEntry(const std::string& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a link that leads nowhere is found. errno is read only
  // once lstat has failed, an order the || guarantees; EACCES, for one, then answers true.
  return !path.empty() && (::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR));
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  // stat rather than lstat, so that a link gets its target's identity. An empty path fails here
  // with ENOENT and needs no test of its own.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

namespace {

// The errors the file layer and the standard streams can meet. ENOTSUP and
// EOPNOTSUPP, EAGAIN and EWOULDBLOCK are one number on Linux: a table, not
// a switch, takes them both.
struct ErrorFault {
  int error;
  FileFault fault;
};
// A fault with no entry here, such as DriveNotReady, is never returned on this platform.
// FileFaultOf takes the first match, so entries that share a number must agree on the fault.
constexpr ErrorFault kErrorFaults[] = {
    {ENOENT, FileFault::NotFound},
    {EACCES, FileFault::PermissionDenied},
    {EPERM, FileFault::NotPermitted},
    {EROFS, FileFault::ReadOnlyFileSystem},
    {ENOSPC, FileFault::DiskFull},
    {EDQUOT, FileFault::QuotaExceeded},
    {ENAMETOOLONG, FileFault::NameTooLong},
    {EISDIR, FileFault::IsAFolder},
    {ENOTDIR, FileFault::NotAFolder},
    {ENOTEMPTY, FileFault::FolderNotEmpty},
    {EIO, FileFault::InputOutput},
    {EBADF, FileFault::StreamClosed},
    {EFBIG, FileFault::FileTooLarge},
    {ELOOP, FileFault::LinkLoop},
    {EBUSY, FileFault::BusyMountPoint},
    {EEXIST, FileFault::AlreadyExists},
    {EPIPE, FileFault::PipeClosed},
    {EMFILE, FileFault::TooManyOpenInProgram},
    {ENFILE, FileFault::TooManyOpenInSystem},
    {ENOMEM, FileFault::OutOfMemory},
    {ETXTBSY, FileFault::ProgramFileBusy},
    {EXDEV, FileFault::OtherFileSystem},
    {EMLINK, FileFault::TooManyLinks},
    {EINVAL, FileFault::RefusedByFileSystem},
    {ENXIO, FileFault::DeviceAbsent},
    {ENODEV, FileFault::NoSuchDevice},
    {ENOMEDIUM, FileFault::NoMedium},
    {EOVERFLOW, FileFault::TooLargeToDescribe},
    {EAGAIN, FileFault::TemporarilyUnavailable},
    {EINTR, FileFault::Interrupted},
    {ENOTSUP, FileFault::NotSupported},
    {ENODATA, FileFault::NoAttribute},
    {ERANGE, FileFault::AttributeTooLarge},
    {E2BIG, FileFault::AttributeListTooLong},
    {ENOSYS, FileFault::NoSuchFunction},
    {ESTALE, FileFault::StaleNetworkFile},
    {ETIMEDOUT, FileFault::TimedOut},
    {ENOTCONN, FileFault::NotConnected},
    {ECONNRESET, FileFault::ConnectionReset},
    {ENOLINK, FileFault::NetworkLinkCut},
    {ECOMM, FileFault::CommunicationError},
    {EREMOTEIO, FileFault::RemoteInputOutput},
    {EUCLEAN, FileFault::FileSystemDamaged},
    {ENOLCK, FileFault::NoLockLeft},
    {EDEADLK, FileFault::DeadlockAvoided},
    {ENOBUFS, FileFault::NoBufferLeft},
    {ENOKEY, FileFault::KeyMissing},
    {EKEYEXPIRED, FileFault::KeyExpired},
    {EKEYREVOKED, FileFault::KeyRevoked},
    {ECANCELED, FileFault::Cancelled},
    {EFAULT, FileFault::BadAddress},
    {ESPIPE, FileFault::NotSeekable},
};

// The C library's own French text (Debian's libc-l10n), whatever the
// process's locale; empty where neither the texts nor a French locale are
// installed.
std::string LibraryFrenchText(int error) {
  // newlocale leaves the process's own locale alone. LC_CTYPE is in the mask beside the messages
  // because it sets the encoding the text is converted to; without it the accents would not come
  // out in UTF-8.
  static const locale_t french = [] {
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_CA.UTF-8", "fr_BE.UTF-8", "fr_CH.UTF-8"}) {
      if (locale_t found = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, nullptr)) return found;
    }
    return locale_t{};
  }();
  // strerror_l must not be given a null locale. The empty text sends OtherSystemErrorText on to
  // the numbered form.
  if (french == locale_t{}) return {};
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
  // Copied into a string at once, as the next strerror_l call may reuse the buffer.
  std::string text = ::strerror_l(error, french);
  // An untranslated text is the English one.
  if (english != locale_t{} && text == ::strerror_l(error, english)) return {};
  // A small initial, as in the program's own texts. The cast matters where char is signed: tolower
  // is undefined for the negative value a UTF-8 lead byte would have.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::optional<FileFault> FileFaultOf(int error) {
  for (const ErrorFault& entry : kErrorFaults) {
    if (entry.error == error) return entry.fault;
  }
  return std::nullopt;
}

// The C library speaks the locale's language, English when none is set: its
// French text where it has one.
std::string OtherSystemErrorText(int error) {
  std::string text = LibraryFrenchText(error);
  if (!text.empty()) return text;
  return UnknownSystemErrorText(std::to_string(error), std::strerror(error));
}

// The setting holds for the whole process and is inherited by programs it executes. A write past
// the limit then returns EFBIG, which the table maps to FileTooLarge.
void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

std::string ErrorCodeText(const std::error_code& code) {
  // Both categories speak errno here.
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    return SystemErrorText(code.value());
  }
  // Another category has its own numbering, which the errno table would misread, so its own
  // message goes in the parentheses.
  return UnknownSystemErrorText(std::to_string(code.value()), code.message());
}

std::string MemoryLimitText() {
  struct Limit {
    int resource;
    const char* text;
  };
  // The address space first: it also counts what the libraries map.
  for (Limit limit : {Limit{RLIMIT_AS, "l'espace d'adressage du programme est limité à "},
                      Limit{RLIMIT_DATA, "les données du programme sont limitées à "}}) {
    rlimit value{};
    // A limit that is unset or cannot be read passes the turn to the next one. The first one set
    // is reported, even if the other is lower.
    if (::getrlimit(limit.resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
    std::string option = limit.resource == RLIMIT_AS ? "-v" : "-d";
    // Bytes to the nearest Mo: 1 << 19 is half of one, added before the shift drops the remainder.
    // 50331648 bytes give 48, and 1572864 (one and a half) give 2.
    return limit.text + std::to_string((value.rlim_cur + (1u << 19)) >> 20) + " Mo (ulimit " + option + ")";
  }
  return {};
}

}  // namespace korvane
