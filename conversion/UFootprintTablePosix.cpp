#include "UFootprintTable.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

std::string UserFootprintTablePath() {
  // The XDG base directories: a relative XDG_CONFIG_HOME is to be ignored,
  // and so is a relative HOME, which would name a folder of wherever the
  // program happens to run.
  std::string folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  if (folder.back() != '/') folder += '/';
  return folder + "korvane/empreintes.csv";
}

FootprintTableFile::FootprintTableFile(const std::string& path) : path_(path) {
  // O_NONBLOCK: a named pipe with no writer must not hang the conversion.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowFootprintTableNotOpened(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    ThrowFootprintTableNotAFile(path, S_ISDIR(info.st_mode));
  }
  handle_ = fd;
}

FootprintTableFile::~FootprintTableFile() { ::close(static_cast<int>(handle_)); }

std::size_t FootprintTableFile::Read(char* into, std::size_t capacity) {
  for (;;) {
    ssize_t got = ::read(static_cast<int>(handle_), into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowFootprintTableNotRead(path_, errno);
  }
}

}  // namespace korvane
