#include "UReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "UConversionError.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UReplaceFileParts.h"
#include "UText.h"

namespace korvane {

namespace {

// The folder that holds `path` as the system is given it: "." for a bare
// name, no separator at its end but the root's.
std::string FolderToOpen(const std::string& path) {
  std::string_view folder = FolderOf(path);
  if (folder.empty()) return ".";
  if (folder.size() > 1) folder.remove_suffix(1);
  return std::string(folder);
}

// The system's words for `error`, met on `path`. A file system that has run
// out of inodes says ENOSPC, as a full one does, with room left: say which.
std::string ErrorText(const std::string& path, int error) {
  struct statvfs room {};
  if (error == ENOSPC && ::statvfs(FolderToOpen(path).c_str(), &room) == 0 && room.f_files != 0 &&
      room.f_favail == 0 && room.f_bavail != 0) {
    return FileFaultText(FileFault::NoInodeLeft);
  }
  return SystemErrorText(error);
}

[[noreturn]] void Fail(ReplaceStep step, const std::string& path, int error) {
  ThrowWriteError(step, path, ErrorText(path, error));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The kernel's own name for an open file, which also reaches a file that has
// no name at all.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// ---------------------------------------------------------------------------
// Interruptions. A temporary file that has a name is published here for the
// signal handler: the folder's descriptor and the name in it. The descriptor
// is published after the name and withdrawn first, so the handler never
// reads half a name.

std::atomic<int> gPendingFolder{-1};
char gPendingName[NAME_MAX + 1];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

void ShowPending(int folderFd, const std::string& name) noexcept {
  gPendingFolder.store(-1);
  std::memcpy(gPendingName, name.c_str(), name.size() + 1);
  gPendingFolder.store(folderFd);
}

void HidePending() noexcept { gPendingFolder.store(-1); }

// Async-signal-safe calls only: unlinkat, signal, raise. The signal is sent
// again with its default action, so the program ends as it would have.
void RemovePendingAndEnd(int signal) {
  int folder = gPendingFolder.load();
  if (folder >= 0) ::unlinkat(folder, gPendingName, 0);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The signals that end the program by default and that the user, the
// session or another program sends: a closed terminal or a lost ssh session
// (SIGHUP), Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT), kill's default (SIGTERM),
// timers and limits, a closed pipe, and the signals left to applications'
// own use. SIGKILL and SIGSTOP cannot be caught; a fault of the program's own
// (SIGSEGV, SIGABRT...) is left to the system and its debuggers; SIGXFSZ is
// ignored (IgnoreFileSizeLimitSignal).
sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                     SIGPIPE, SIGXCPU, SIGPOLL, SIGPWR}) {
    sigaddset(&signals, signal);
  }
#ifdef SIGSTKFLT
  sigaddset(&signals, SIGSTKFLT);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
  return signals;
}

// Holds the ending signals back while a temporary file gets or loses its
// name, so that the handler never sees a name that is not (yet, or any
// more) this program's.
class InterruptionsHeld {
 public:
  InterruptionsHeld() {
    static const sigset_t held = EndingSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptionsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

 private:
  sigset_t before_;
};

// ---------------------------------------------------------------------------
// Reaching the destination.

// Opens what the destination names the way any program of this user would:
// the kernel follows the links and applies its own protections to them
// (fs.protected_symlinks), where reading the links here would bypass them.
// O_PATH neither reads nor writes, so a device or a pipe is never woken.
// Returns -1 when there is nothing there. A link that leads nowhere is
// refused rather than followed into a new file where it points.
int OpenExisting(const std::string& destination) {
  int fd = ::open(destination.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) return fd;
  int error = errno;
  struct stat link {};
  if (error == ENOENT && ::lstat(destination.c_str(), &link) == 0) {
    Refuse(Refusal::DanglingLink, QuotedName(destination));
  }
  if (error == ENOENT) return -1;
  Fail(ReplaceStep::Reach, destination, error);
}

// The name that holds the opened file: the destination itself, or, when it
// is a link, the path the kernel reached, as the kernel tells it. The file is
// replaced there, so that the link stays a link.
std::string FinalPath(const std::string& destination, int fd) {
  struct stat link {};
  if (::lstat(destination.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return destination;
  char path[PATH_MAX];
  ssize_t length = ::readlink(DescriptorPath(fd).c_str(), path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof path) {
    Fail(ReplaceStep::FollowLink, destination, length < 0 ? errno : ENAMETOOLONG);
  }
  return std::string(path, static_cast<std::size_t>(length));
}

// Only a regular file is replaced: a device, a pipe or a folder would
// become a plain file holding the netlist.
void RefuseSpecialFile(const struct stat& file, const std::string& where) {
  if (!S_ISREG(file.st_mode)) Refuse(Refusal::NotRegularFile, where);
}

// The file system's own protections, which even root's writes meet
// (chattr): an immutable file or folder may not change at all, an
// append-only one may only grow, so neither can be replaced. Asked through a
// descriptor opened for reading from `fd`, which may be an O_PATH one; 0
// where the file system has no such flags or the file cannot be read.
int ProtectionFlags(int fd) {
  int readable = ::open(DescriptorPath(fd).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (readable < 0) return 0;
  int flags = 0;
  if (::ioctl(readable, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  ::close(readable);
  return flags & (FS_IMMUTABLE_FL | FS_APPEND_FL);
}

void RefuseProtected(int fd, bool folder, const std::string& where) {
  int flags = ProtectionFlags(fd);
  const char* what = folder ? "le dossier de la destination" : "la destination";
  if (flags & FS_IMMUTABLE_FL) {
    Refuse(std::string(what) + " est protégé" + (folder ? "" : "e") +
               " contre toute modification (attribut immuable, chattr +i)",
           where);
  }
  if (flags & FS_APPEND_FL) {
    Refuse(std::string(what) + " n'accepte que des ajouts (attribut « ajout seul », chattr +a)",
           where);
  }
}

// A file this user may not write is left alone, as saving over it is refused
// elsewhere, even though its folder would let it be replaced. The mode bits
// decide first, because root may write anything: no write bit at all is
// read-only for everyone. Otherwise the kernel answers for this user, ACLs
// included.
void RefuseReadOnly(const struct stat& file, const std::string& path, const std::string& where) {
  bool readOnly = (file.st_mode & 0222) == 0 ||
                  (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
  if (readOnly) Refuse(Refusal::ReadOnly, where);
}

// The folder that holds the final name. Read access lets the rename be made
// durable; a folder this user may only write into is held by its path alone.
int OpenFolder(const std::string& folder, const std::string& target) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(ReplaceStep::FindFolder, target, errno);
  return fd;
}

// ---------------------------------------------------------------------------
// The temporary file.

// Runs `create` (a call that returns -1 and sets errno on failure) with
// unpredictable names beside `finalName` until one is free; `name` is the
// name taken, empty when none was.
int WithFreeName(const std::string& finalName, std::string& name, const std::function<int(const char*)>& create) {
  int result = -1;
  name.clear();
  bool done = WithUniqueName(TemporaryNamePrefix(finalName, finalName.size()), [&](const std::string& candidate) {
    result = create(candidate.c_str());
    if (result >= 0) name = candidate;
    return result >= 0 || errno != EEXIST;
  });
  if (!done) errno = EEXIST;
  return result;
}

// Preferably a file with no name (O_TMPFILE), which gets one only once it
// is complete, so that even a killed program leaves nothing behind. Naming
// it later goes through /proc/self/fd, which needs no privilege. File systems
// without such files get a named one, published for the interruption
// handler. `name` is left empty for an unnamed file. Mode 0666 lets the
// kernel apply the umask (and a folder's default ACL) as to any new file.
int CreateTemporary(int folderFd, const std::string& finalName, std::string& name) {
  name.clear();
  if (::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
  InterruptionsHeld held;
  int fd = WithFreeName(finalName, name, [&](const char* candidate) {
    return ::openat(folderFd, candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
  if (fd >= 0) ShowPending(folderFd, name);
  return fd;
}

// Gives the unnamed temporary a name beside the final one: no call puts an
// unnamed file in place of an existing name, so it is linked, then renamed.
void NameTemporary(int fd, int folderFd, const std::string& finalName, std::string& name,
                   const std::string& target) {
  InterruptionsHeld held;
  std::string from = DescriptorPath(fd);
  if (WithFreeName(finalName, name, [&](const char* candidate) {
        return ::linkat(AT_FDCWD, from.c_str(), folderFd, candidate, AT_SYMLINK_FOLLOW);
      }) != 0) {
    Fail(ReplaceStep::CreateBeside, target, errno);
  }
  ShowPending(folderFd, name);
}

// ---------------------------------------------------------------------------
// What the new file keeps of the old one.

// Owner and group as they were, where this user may set them: root always,
// anyone else the group when they belong to it. The mode is then set
// exactly, but never wider: set-id bits stay only with the owner and group
// they came with, and group bits meant for another group are cut down to
// what everyone else had (as careful editors do). Set last, because a change
// of owner or of ACL clears set-id bits.
//
// With an access ACL the mode's group bits are the ACL's mask, the bound of
// every named user and group: cutting them would lock out everyone the ACL
// lets in. There the mask and the named entries stay as they were, and only
// the owning group's own entry is cut down, in the ACL itself.
void KeepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

void KeepMode(int fd, const struct stat& old, bool hasAcl, const std::string& target) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) Fail(ReplaceStep::ReadRights, target, errno);
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= ~(S_ISUID | S_ISGID);
  if (now.st_gid != old.st_gid) mode &= ~(S_ISGID | (hasAcl ? 0 : 070 & ~((mode & 07) << 3)));
  if (::fchmod(fd, mode) != 0) Fail(ReplaceStep::SetRights, target, errno);
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// An access ACL as the kernel keeps it: a 4-byte version, then 8-byte
// entries (tag, permissions, id; little-endian).
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kAclGroupObj = 0x04;
constexpr unsigned kAclOther = 0x20;

unsigned Le16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Cuts the owning group's entry down to what everyone else may do, for an
// ACL that goes to a file of another group.
void NarrowOwningGroup(std::string& acl) {
  unsigned other = 0;
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    if (Le16(acl, at) == kAclOther) other = Le16(acl, at + 2);
  }
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    if (Le16(acl, at) == kAclGroupObj) acl[at + 2] = static_cast<char>(Le16(acl, at + 2) & other);
  }
}

// The names of a file's extended attributes; none where the file system has
// none.
std::string AttributeNames(const std::string& path) {
  for (;;) {
    ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENODATA)) return {};
    std::string names(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size >= 0) size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size >= 0) return names.substr(0, static_cast<std::size_t>(size));
    if (errno != ERANGE) Fail(ReplaceStep::ReadAttributes, path, errno);
  }
}

// The old file's access ACL and user.* attributes, copied as the raw values
// the kernel keeps: the ACL's bytes carry every entry and the mask as they
// were, with no library beyond the C library. Other namespaces (security.*,
// trusted.*) describe the file to the system rather than to its users and
// are left to it. A folder's default ACL may have given the new file an ACL
// the old one lacked: it goes. Returns whether the old file had an ACL.
bool KeepAttributes(const std::string& from, int to, bool otherGroup) {
  std::string names = AttributeNames(from);
  bool hadAcl = false;
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    std::string name = names.c_str() + at;
    if (name.rfind("user.", 0) != 0 && name != kAccessAcl) continue;
    ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    std::string value(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0 && errno == ENODATA) continue;  // removed meanwhile
    if (size > 0 && otherGroup && name == kAccessAcl) {
      value.resize(static_cast<std::size_t>(size));
      NarrowOwningGroup(value);
    }
    if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
      int error = errno;
      ThrowAttributeNotKept(name, from, ErrorText(from, error));
    }
    hadAcl = hadAcl || name == kAccessAcl;
  }
  if (!hadAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    Fail(ReplaceStep::RemoveAcl, from, errno);
  }
  return hadAcl;
}

}  // namespace

// The replacement through file descriptors: the folder's, the old file's,
// the temporary's.
class PlatformReplacement final : public Replacement {
  using Replacement::Replacement;
  void Open();
  void EnsureStillInPlace() const;
  void Write(std::string_view bytes) override;
  void Commit() override;
  void PutInPlace();
  void Discard() noexcept override;

  std::string target_;       // the final path: destination_, or where its links lead
  std::string folderPath_;   // target_'s folder and name
  std::string finalName_;
  std::string tempName_;     // the temporary's name in folderFd_, empty while it has none
  int fileFd_ = -1;          // the existing file (O_PATH); -1 for a new one
  int folderFd_ = -1;
  int fd_ = -1;              // the temporary, open for writing
  bool committed_ = false;
};

std::unique_ptr<Replacement> StartReplacement(std::string destination) {
  return std::make_unique<PlatformReplacement>(std::move(destination));
}

void PlatformReplacement::Open() {
  fileFd_ = OpenExisting(destination_);
  target_ = fileFd_ >= 0 ? FinalPath(destination_, fileFd_) : destination_;
  std::string where = DestinationWhere(destination_, target_);
  if (fileFd_ >= 0) {
    struct stat file {};
    if (::fstat(fileFd_, &file) != 0) Fail(ReplaceStep::Reach, destination_, errno);
    RefuseSpecialFile(file, where);
    RefuseProtected(fileFd_, false, where);
    RefuseReadOnly(file, target_, where);
  }
  folderPath_ = FolderToOpen(target_);
  finalName_ = NameOf(target_);
  folderFd_ = OpenFolder(folderPath_, target_);
  // An append-only folder takes a new file, and refuses only a replacement.
  int folderFlags = ProtectionFlags(folderFd_);
  if ((folderFlags & FS_IMMUTABLE_FL) || (fileFd_ >= 0 && (folderFlags & FS_APPEND_FL))) {
    RefuseProtected(folderFd_, true, where);
  }
  EnsureStillInPlace();
  fd_ = CreateTemporary(folderFd_, finalName_, tempName_);
  if (fd_ < 0) Fail(ReplaceStep::CreateBeside, target_, errno);
}

void PlatformReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) Open();
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(ReplaceStep::Write, target_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The folder is still the one its path names, and the final name still
// holds the file that was opened and checked. Anything else means someone
// moved or swapped them meanwhile: the text then goes nowhere rather than
// somewhere unchecked.
void PlatformReplacement::EnsureStillInPlace() const {
  struct stat held {}, named {};
  bool folderKept = ::fstat(folderFd_, &held) == 0 && ::stat(folderPath_.c_str(), &named) == 0 &&
                    SameFile(held, named);
  bool fileKept = true;
  if (folderKept && fileFd_ >= 0) {
    fileKept = ::fstat(fileFd_, &held) == 0 &&
               ::fstatat(folderFd_, finalName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameFile(held, named);
  }
  if (!folderKept || !fileKept) {
    Refuse(Refusal::MovedMeanwhile, QuotedName(target_));
  }
}

void PlatformReplacement::Commit() {
  if (fd_ < 0) Open();
  if (fileFd_ >= 0) {
    struct stat old {};
    if (::fstat(fileFd_, &old) != 0) Fail(ReplaceStep::Reach, target_, errno);
    KeepOwner(fd_, old);
    struct stat now {};
    bool otherGroup = ::fstat(fd_, &now) == 0 && now.st_gid != old.st_gid;
    bool hasAcl = KeepAttributes(target_, fd_, otherGroup);
    KeepMode(fd_, old, hasAcl, target_);
    otherLinks = old.st_nlink > 1 ? old.st_nlink - 1 : 0;
  }
  if (::fsync(fd_) != 0) Fail(ReplaceStep::Write, target_, errno);
  PutInPlace();
  committed_ = true;
  // Make the rename itself durable; the data is already safe, so a folder
  // that cannot be synced is no failure.
  ::fsync(folderFd_);
}

void PlatformReplacement::PutInPlace() {
  EnsureStillInPlace();
  const char* name = finalName_.c_str();
  if (fileFd_ < 0 && tempName_.empty()) {
    // A new file: the unnamed temporary takes the final name at once, and
    // fails rather than replace a file that appeared meanwhile.
    if (::linkat(AT_FDCWD, DescriptorPath(fd_).c_str(), folderFd_, name, AT_SYMLINK_FOLLOW) != 0) {
      Fail(ReplaceStep::Create, target_, errno);
    }
    return;
  }
  if (tempName_.empty()) NameTemporary(fd_, folderFd_, finalName_, tempName_, target_);
  InterruptionsHeld held;
  int placed = fileFd_ >= 0
                   ? ::renameat(folderFd_, tempName_.c_str(), folderFd_, name)
                   : ::renameat2(folderFd_, tempName_.c_str(), folderFd_, name, RENAME_NOREPLACE);
  if (placed != 0 && fileFd_ < 0 && errno == EINVAL) {
    // A file system that cannot refuse to replace: as close as it gets.
    struct stat there {};
    if (::fstatat(folderFd_, name, &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      placed = ::renameat(folderFd_, tempName_.c_str(), folderFd_, name);
    } else {
      errno = EEXIST;
    }
  }
  if (placed != 0) Fail(ReplaceStep::Replace, target_, errno);
  HidePending();
  tempName_.clear();
}

void PlatformReplacement::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!tempName_.empty()) {
    if (!committed_) ::unlinkat(folderFd_, tempName_.c_str(), 0);
    HidePending();
  }
  if (fileFd_ >= 0) ::close(std::exchange(fileFd_, -1));
  if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
}

std::string ReplacedFile(const std::string& destination) {
  int fd = ::open(destination.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return destination;
  std::string path = destination;
  try {
    path = FinalPath(destination, fd);
  } catch (const ConversionError&) {
  }
  ::close(fd);
  return path;
}

void RemoveTemporaryFilesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RemovePendingAndEnd;
  action.sa_mask = EndingSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace korvane
