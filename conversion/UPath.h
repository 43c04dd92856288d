#pragma once

// Path rules that differ between platforms, kept apart so that a Windows
// build only has to swap the constants.

#include <string>
#include <string_view>

namespace korvane {

// Characters that end a path component: "/" here, "\" and ":" on Windows.
#ifdef _WIN32
inline constexpr std::string_view kPathComponentSeparators = "\\:";
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr std::string_view kPathComponentSeparators = "/";
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// The extension is the last component's text from its last dot; the new
// extension `ext` carries its own dot. A path without extension gets `ext`
// appended. "C:\d\alim." -> "C:\d\alim.asc"; "C:\d\.sdf" -> "C:\d\.asc".
std::string ChangeExtension(std::string_view path, std::string_view ext,
                            std::string_view separators = kPathComponentSeparators);

// The extension of `path` (from the last dot of its last component), or empty.
std::string_view Extension(std::string_view path,
                           std::string_view separators = kPathComponentSeparators);

// True when the file system holds a file that is not a directory under `path`.
bool IsExistingFile(const std::string& path);

}  // namespace korvane
