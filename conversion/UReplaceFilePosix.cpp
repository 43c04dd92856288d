#include "UReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UConversionError.h"
#include "UPlatform.h"

namespace korvane {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& what, const std::string& path, int error) {
  throw ConversionError(ConversionErrorKind::Write, "Write error",
                        what + " \xC2\xAB " + path + " \xC2\xBB : " + SystemErrorText(error));
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from `path` to the name that finally holds the file
// (which need not exist yet), so the link itself survives the replacement.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) ThrowWriteError("lien illisible", current, errno);
    target.resize(static_cast<std::size_t>(length));
    if (!target.empty() && target.front() != '/' && current.find('/') != std::string::npos) {
      target = FolderOf(current) + "/" + target;
    }
    current = std::move(target);
  }
  ThrowWriteError("trop de liens symboliques", path, ELOOP);
}

// Creates a new file named `prefix` + six random characters, exclusively, in
// the folder `folderFd`. Mode 0666 lets the kernel apply the umask (and a
// folder's default ACL) as it would to any new file, without this process
// ever changing its own mask.
int CreateUniqueFile(int folderFd, const std::string& prefix, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int k = 0; k < 6; ++k) name += kChars[random() % (sizeof kChars - 1)];
    int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

struct ReplaceFile::Impl {
  explicit Impl(std::string destination) : destination_(std::move(destination)) {}
  ~Impl() { Discard(); }
  void Open();
  void Write(std::string_view bytes);
  void Commit();
  void Discard() noexcept;

  std::string destination_;
  std::string target_;
  std::string tempPath_;
  std::string tempName_;  // tempPath_ within folderFd_
  int folderFd_ = -1;     // the folder the temporary file was made in
  int fd_ = -1;
  bool committed_ = false;
};

ReplaceFile::ReplaceFile(std::string destination)
    : impl_(std::make_unique<Impl>(std::move(destination))) {}

ReplaceFile::~ReplaceFile() = default;

void ReplaceFile::Write(std::string_view bytes) { impl_->Write(bytes); }

void ReplaceFile::Commit() { impl_->Commit(); }

const std::string& ReplaceFile::Target() const noexcept { return impl_->target_; }

void ReplaceFile::Impl::Open() {
  target_ = FollowLinks(destination_);
  std::size_t slash = target_.rfind('/');
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  // The folder is held open so that a failed conversion can still remove
  // its temporary file after the folder has been moved or renamed.
  int folderFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) ThrowWriteError("dossier introuvable pour", target_, errno);
  // An unpredictable name, created exclusively.
  std::string tempName;
  int fd = CreateUniqueFile(folderFd, "." + name + ".", tempName);
  if (fd < 0) {
    int error = errno;
    ::close(folderFd);
    ThrowWriteError("impossible de cr\xC3\xA9" "er un fichier dans le dossier de", target_, error);
  }
  fd_ = fd;
  folderFd_ = folderFd;
  tempName_ = tempName;
  tempPath_ = folder + tempName;
}

void ReplaceFile::Impl::Write(std::string_view bytes) {
  if (fd_ < 0) Open();
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ReplaceFile::Impl::Commit() {
  if (fd_ < 0) Open();
  // A replaced file keeps its permission bits; a new one keeps those it was
  // created with.
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd_, existing.st_mode & 07777) != 0) {
    ThrowWriteError("droits impossibles \xC3\xA0 fixer pour", target_, errno);
  }
  if (::fsync(fd_) != 0) ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, errno);
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) ThrowWriteError("\xC3\xA9" "criture impossible pour", target_, errno);
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    ThrowWriteError("impossible de remplacer", target_, errno);
  }
  committed_ = true;
  tempPath_.clear();
  // Make the rename itself durable; the data is already safe, so a folder
  // that cannot be synced is no failure.
  ::fsync(folderFd_);
}

void ReplaceFile::Impl::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!committed_ && !tempName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
}

}  // namespace korvane
