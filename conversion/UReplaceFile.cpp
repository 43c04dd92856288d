#include "UReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UConversionError.h"

namespace korvane {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& what, const std::string& path, int error) {
  throw ConversionError(ConversionErrorKind::Write, "Write error",
                        what + " \xC2\xAB " + path + " \xC2\xBB : " + std::strerror(error));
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

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

ReplaceFile::ReplaceFile(std::string destination) : destination_(std::move(destination)) {}

ReplaceFile::~ReplaceFile() { Discard(); }

void ReplaceFile::Open() {
  target_ = FollowLinks(destination_);
  std::size_t slash = target_.rfind('/');
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  // The folder is held open so that a failed conversion can still remove
  // its temporary file after the folder has been moved or renamed.
  int folderFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) ThrowWriteError("dossier introuvable pour", target_, errno);
  // mkstemp picks an unpredictable name and creates it exclusively.
  std::string pattern = folder + "." + name + ".XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    ::close(folderFd);
    ThrowWriteError("impossible de cr\xC3\xA9" "er un fichier dans le dossier de", target_, error);
  }
  fd_ = fd;
  folderFd_ = folderFd;
  tempName_ = pattern.substr(folder.size());
  tempPath_ = std::move(pattern);
}

void ReplaceFile::Write(std::string_view bytes) {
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

void ReplaceFile::Commit() {
  if (fd_ < 0) Open();
  // A replaced file keeps its permission bits; a new one gets those any newly
  // created file would get.
  struct stat existing {};
  mode_t mode = ::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                    ? existing.st_mode & 07777
                    : 0666 & ~CurrentUmask();
  if (::fchmod(fd_, mode) != 0) ThrowWriteError("droits impossibles \xC3\xA0 fixer pour", target_, errno);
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

void ReplaceFile::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!committed_ && !tempName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  if (folderFd_ >= 0) ::close(std::exchange(folderFd_, -1));
}

}  // namespace korvane
