#include "UPlatform.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unicode/ucnv.h>

namespace korvane {

std::string_view PathSeparators() { return "/"; }

bool FileNamesIgnoreCase() { return false; }

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // Each Windows-1252 byte takes at most three UTF-8 bytes.
  std::string out(bytes.size() * 3 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_convert("UTF-8", "windows-1252", out.data(),
                                static_cast<int32_t>(out.size()), bytes.data(),
                                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::string(bytes);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string SystemErrorText(int error) {
  // The errors people meet with files, in French whatever the locale: the
  // program speaks French, and the C library speaks the locale's language,
  // English when none is installed. Others keep the system's words.
  switch (error) {
    case ENOENT: return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM: return "permission refus\xC3\xA9" "e";
    case EROFS: return "syst\xC3\xA8me de fichiers en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota de disque d\xC3\xA9pass\xC3\xA9";
    case ENAMETOOLONG: return "nom de fichier trop long";
    case EISDIR: return "c'est un dossier";
    case EIO: return "erreur d'entr\xC3\xA9" "e-sortie";
    case EBADF: return "flux ferm\xC3\xA9";
    case EFBIG: return "fichier trop gros";
    default: return std::strerror(error);
  }
}

}  // namespace korvane
