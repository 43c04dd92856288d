#include "UFootprintTable.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UPlatform.h"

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

std::string ReadFootprintTableFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: a named pipe with no writer must not hang the conversion.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    FootprintTableReadError(path, "impossible d'ouvrir la table d'empreintes : " + SystemErrorText(error));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    FootprintTableReadError(path, S_ISDIR(info.st_mode) ? "la table d'empreintes est un dossier"
                                          : "la table d'empreintes n'est pas un fichier ordinaire");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      ::close(fd);
      FootprintTableReadError(path, "erreur de lecture de la table d'empreintes : " + SystemErrorText(error));
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      ::close(fd);
      FootprintTableReadError(path, "plus de " + std::to_string(limit / (1024 * 1024)) +
                          " Mo : ce n'est pas une table d'empreintes");
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace korvane
