#include "UConsole.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UPlatform.h"

namespace korvane {

ConsoleSession::ConsoleSession(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

int ConsoleWrite(std::FILE* stream, std::string_view text) {
  if (stream == stdout) return WriteStandardStream(StandardStream::Output, text);
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : errno;
}

std::size_t StandardInput::Read(char* into, std::size_t capacity) {
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    ThrowStandardInputNotRead(errno);
  }
}

namespace {

// `fd` is open on the file `path` leads to, through any links.
bool IsOpenOn(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A stream reserved at start-up (see ReserveStandardStreams) or otherwise
// unwritable is not the stream the user meant.
bool IsWritable(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace

StandardStream StandardStreamAt(const std::string& path) {
  if (IsWritable(STDOUT_FILENO) && IsOpenOn(STDOUT_FILENO, path)) return StandardStream::Output;
  if (IsWritable(STDERR_FILENO) && IsOpenOn(STDERR_FILENO, path)) return StandardStream::Error;
  return StandardStream::None;
}

bool IsStandardInput(const std::string& path) {
  struct stat in {};
  return ::fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode) && IsOpenOn(STDIN_FILENO, path);
}

int WriteStandardStream(StandardStream stream, std::string_view bytes) noexcept {
  int fd = stream == StandardStream::Error ? STDERR_FILENO : STDOUT_FILENO;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void ReserveStandardStreams() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened the wrong way round on purpose: standard input write-only, the
    // outputs read-only, so every use fails with EBADF as a closed one does.
    int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace korvane
