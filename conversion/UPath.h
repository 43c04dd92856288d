#pragma once

// A path's parts: its folder, its name, its extension, and the
// change-extension rule. Which characters end a path component is the
// platform's answer (UPlatform.h); a dot in a folder name never counts.

#include <string>
#include <string_view>

#include "UPlatform.h"

namespace korvane {

// The extension is the last component's text from its last dot; the new
// extension `ext` carries its own dot. A path without extension gets `ext`
// appended. "C:\d\alim." -> "C:\d\alim.asc"; "C:\d\.sdf" -> "C:\d\.asc".
std::string ChangeExtension(std::string_view path, std::string_view ext,
                            std::string_view separators = PathSeparators());

// The extension of `path` (from the last dot of its last component), or empty.
std::string_view Extension(std::string_view path,
                           std::string_view separators = PathSeparators());

// The folder of `path`: up to and including its last separator, empty for
// a bare name. "C:\d\alim.sdf" -> "C:\d\"; "alim.sdf" -> "".
std::string_view FolderOf(std::string_view path, std::string_view separators = PathSeparators());

// The name of `path`: what follows its last separator, all of it for a bare
// name. "C:\d\alim.sdf" -> "alim.sdf".
std::string_view NameOf(std::string_view path, std::string_view separators = PathSeparators());

}  // namespace korvane
