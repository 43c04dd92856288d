#include "UFilePattern.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "UText.h"

namespace korvane {

namespace {

constexpr std::string_view kSeparators = "/\\";

// UTF-8 as characters, lower case; a byte that is no UTF-8 stands for
// itself, above every character.
std::u32string Characters(std::string_view text) {
  std::string lower = LowerCaseText(text);
  std::u32string out;
  for (std::size_t at = 0; at < lower.size();) {
    Utf8Character character = DecodeUtf8(lower, at);
    if (character.length == 0) {
      out += static_cast<char32_t>(0x110000 + static_cast<unsigned char>(lower[at]));
      ++at;
    } else {
      out += character.code;
      at += character.length;
    }
  }
  return out;
}

// Whether `c` is in the set that opens at `pattern[at]` ("["); `end` is set
// past its "]". False with `end` at npos when the set is never closed.
bool InSet(const std::u32string& pattern, std::size_t at, char32_t c, std::size_t& end) {
  std::size_t k = at + 1;
  bool negated = k < pattern.size() && (pattern[k] == U'!' || pattern[k] == U'^');
  if (negated) ++k;
  bool found = false;
  // A "]" first in the set is one of its characters.
  for (bool first = true; k < pattern.size() && (first || pattern[k] != U']'); first = false) {
    char32_t low = pattern[k];
    char32_t high = low;
    if (k + 2 < pattern.size() && pattern[k + 1] == U'-' && pattern[k + 2] != U']') {
      high = pattern[k + 2];
      k += 3;
    } else {
      ++k;
    }
    found |= low <= c && c <= high;
  }
  if (k >= pattern.size()) {
    end = std::u32string::npos;
    return false;
  }
  end = k + 1;
  return found != negated;
}

bool Matches(const std::u32string& pattern, const std::u32string& name) {
  // The usual walk: on a mismatch, the last "*" takes one character more.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      char32_t c = pattern[p];
      if (c == U'*') {
        starP = p++;
        starN = n;
        continue;
      }
      if (c == U'[') {
        std::size_t end;
        bool in = InSet(pattern, p, name[n], end);
        if (end == std::u32string::npos) {
          // An unclosed "[" is a plain character.
          if (name[n] == U'[') {
            ++p;
            ++n;
            continue;
          }
        } else if (in) {
          p = end;
          ++n;
          continue;
        }
      } else if (c == U'?' || c == name[n]) {
        ++p;
        ++n;
        continue;
      }
    }
    if (starP == std::u32string::npos) return false;
    p = starP + 1;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// Paths as the standard library takes them: UTF-8 on Windows, the bytes as
// they are on POSIX.
std::filesystem::path PathOf(std::string_view path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

std::string TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// The names in the folder `folder` ("" the current one), or none when it
// cannot be read.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : PathOf(folder), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    names.push_back(TextOf(it->path().filename()));
  }
  return names;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(PathOf(path), error);
}

}  // namespace

bool HasPatternCharacter(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (name.starts_with('.') && !pattern.starts_with('.')) return false;
  return Matches(Characters(pattern), Characters(name));
}

bool PathExists(std::string_view path) {
  std::error_code error;
  return std::filesystem::exists(PathOf(path), error);
}

std::vector<std::string> ExpandPattern(std::string_view pattern) {
  // Each path found so far, as its text up to the next component.
  std::vector<std::string> found = {""};
  for (std::size_t at = 0; at < pattern.size() && !found.empty();) {
    std::size_t end = std::min(pattern.find_first_of(kSeparators, at), pattern.size());
    std::size_t next = std::min(pattern.find_first_not_of(kSeparators, end), pattern.size());
    std::string_view component = pattern.substr(at, end - at);
    std::string_view separators = pattern.substr(end, next - end);
    const bool folder = next < pattern.size() || !separators.empty();
    std::vector<std::string> longer;
    for (const std::string& path : found) {
      if (!HasPatternCharacter(component)) {
        longer.push_back(path + std::string(component) + std::string(separators));
        continue;
      }
      for (const std::string& name : Entries(path)) {
        if (name == "." || name == ".." || !MatchesPattern(component, name)) continue;
        std::string matched = path + name;
        if (folder && !IsFolder(matched)) continue;
        longer.push_back(matched + std::string(separators));
      }
    }
    found = std::move(longer);
    at = next;
  }
  // Components taken as typed must exist too.
  std::erase_if(found, [](const std::string& path) { return !PathExists(path); });
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    std::u32string x = Characters(a), y = Characters(b);
    return x != y ? x < y : a < b;
  });
  return found;
}

}  // namespace korvane
