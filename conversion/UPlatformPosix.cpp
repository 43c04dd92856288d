#include "UPlatform.h"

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

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace korvane
