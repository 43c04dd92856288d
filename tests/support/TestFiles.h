#pragma once

// Scratch folders and whole-file helpers for tests that go through real files.
// Paths are std::string as the core takes them: bytes on POSIX, UTF-8 on
// Windows.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <algorithm>
#include <vector>

namespace korvane::test {

// The path the standard library needs for a core path.
inline std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

// A standard library path as the core takes it.
inline std::string CorePath(const std::filesystem::path& path) {
#ifdef _WIN32
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// Tests whose expected texts assume the plain pin order set it here: ICU's
// root rules on POSIX (the C locale); on Windows the order is always the
// user's locale, which the test session sets (scripts/wine.sh).
inline void UsePlainCollation() {
#ifndef _WIN32
  ::setenv("LC_ALL", "C", 1);
#endif
}

class ScratchDir {
 public:
  ScratchDir() {
#ifdef _WIN32
    // No mkdtemp here: a random name, created exclusively.
    std::random_device random;
    std::filesystem::path folder;
    do {
      folder = std::filesystem::temp_directory_path() / ("korvane-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder));
    path_ = CorePath(folder);
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
#endif
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(NativePath(path_), ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = Path(name);
    std::ofstream(NativePath(p), std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }

  // Names in the folder, so tests can see that no temporary file was left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(path_))) {
      names.push_back(CorePath(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvane::test
