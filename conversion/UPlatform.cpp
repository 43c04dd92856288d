#include "UPlatform.h"

// The half of the platform layer both systems share; UPlatformPosix.cpp and
// UPlatformWin32.cpp answer the system's own questions under it.

namespace korvane {

bool IsSameFile(const std::string& a, const std::string& b) {
  std::optional<FileIdentity> first = IdentifyFile(a);
  return first && first == IdentifyFile(b);
}

}  // namespace korvane
