#include "USourceFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

SourceFile::SourceFile(const std::string& path) {
  // O_NONBLOCK so that opening a named pipe with no writer returns at once;
  // anything but a regular file is refused right after.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowSourceNotOpened(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    ThrowSourceNotAFile(S_ISDIR(info.st_mode));
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  handle_ = fd;
}

SourceFile::~SourceFile() { Close(); }

std::size_t SourceFile::Read(char* into, std::size_t capacity) {
  if (handle_ == kClosed) return 0;
  for (;;) {
    ssize_t got = ::read(static_cast<int>(handle_), into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowSourceNotRead(errno);
  }
}

void SourceFile::Close() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  // Resetting the handle makes a second Close harmless; otherwise it could close a descriptor
  // number since reused for another file.
  handle_ = kClosed;
}

}  // namespace korvane
