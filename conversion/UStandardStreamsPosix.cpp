#include "UStandardStreams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "UConversionError.h"
#include "UPlatform.h"

namespace korvane {

std::size_t StandardInput::Read(char* into, std::size_t capacity) {
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    int error = errno;
    throw ConversionError(ConversionErrorKind::Source, "Read error",
                          "erreur de lecture de l'entr\xC3\xA9" "e standard : " + SystemErrorText(error));
  }
}

int WriteStandardOutput(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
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
