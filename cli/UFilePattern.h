#pragma once

// File name patterns, expanded as a Unix shell expands them, for the
// command prompts that leave them to the program: Windows' cmd hands
// "*.sdf" over as typed. Names are UTF-8; letter case is ignored, as
// Windows' file names ignore it.

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Whether `text` holds a character patterns are made of: "*", "?" or "[".
bool HasPatternCharacter(std::string_view text);

// Whether the name `name` (one path component) matches `pattern` (one
// component): "*" any run of characters, "?" any one, "[abc]", "[a-z]" one
// of a set, "[!a]" or "[^a]" one outside it; a "[" without its "]" is
// itself. A name that begins with "." is matched only by a pattern that
// does, as a shell hides such names.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The existing files and folders `pattern` names: each component with a
// pattern character matched against its folder's entries, in any component
// ("cartes*\*.sdf"), the others taken as typed. Sorted, letter case aside;
// the folders spelt as typed, "\" or "/". Empty when nothing matches.
std::vector<std::string> ExpandPattern(std::string_view pattern);

// Whether something (a file, a folder) exists under `path` as typed.
bool PathExists(std::string_view path);

}  // namespace korvane
