/*
 * Cuts a path after its last separator and measures name and extension from there; the views
 * returned point into the caller's text and last no longer than it.
 */
#include "UPath.h"

namespace korvane {

std::string_view FolderOf(std::string_view path, std::string_view separators) {
  std::size_t cut = path.find_last_of(separators);
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

std::string_view NameOf(std::string_view path, std::string_view separators) {
  return path.substr(FolderOf(path, separators).size());
}

std::string_view Extension(std::string_view path, std::string_view separators) {
  std::size_t componentStart = FolderOf(path, separators).size();
  std::size_t dot = path.rfind('.');
  // With "/" as separator, "a.b/c" has its dot at 1, before the component's start at 4: no
  // extension.
  if (dot == std::string_view::npos || dot < componentStart) return {};
  return path.substr(dot);
}

std::string ChangeExtension(std::string_view path, std::string_view ext,
                            std::string_view separators) {
  std::string_view current = Extension(path, separators);
  std::string result(path.substr(0, path.size() - current.size()));
  result += ext;
  return result;
}

}  // namespace korvane
