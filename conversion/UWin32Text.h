#pragma once

// The Windows build's one text boundary: the core's strings are UTF-8, the
// system's (...W calls) UTF-16, converted by the portable code of UText.h.
// Declared for the Win32 files only.

#include <string>
#include <string_view>

#include "UText.h"

namespace korvane {

inline std::wstring Utf8ToWide(std::string_view text) { return Utf8ToUtf16<wchar_t>(text); }
inline std::string WideToUtf8(std::wstring_view text) { return Utf16ToUtf8<wchar_t>(text); }

// `path` as the ...W calls take it. A path too long for the system's classic
// limit (MAX_PATH) is made absolute and given the "\\?\" prefix that lifts it.
std::wstring WidePath(const std::string& path);

}  // namespace korvane
