#pragma once

// Small rules of the window that depend on no toolkit, kept apart so that
// they can be checked as tables and shared by every window.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "UFileAsc.h"
#include "UPlatform.h"

namespace korvane {

// The title a message box gets when it has none of its own: the program
// file's name without its folder, cut before its first dot, every character
// after the first in lower case ("C:\Prog\CONVERT.V2.EXE" -> "Convert").
// `programPath` is the file system's bytes; the title is UTF-8. `separators`
// are the characters that end a folder name.
std::string ApplicationTitleFromProgramPath(std::string_view programPath,
                                            std::string_view separators = PathSeparators());

// Splits a Windows command line the way Windows programs of this kind read
// their arguments: runs of bytes 1..32 separate arguments; a stretch in
// double quotes may hold them and loses its quotes, joining what stands
// directly before and after it; an empty pair of quotes where an argument
// would begin is skipped; there is no escape character. The first element is
// the program itself. Splitting stops at the first empty argument. Every
// character that matters is ASCII, so UTF-8 splits as well as ANSI.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// True when the extension of `path` is ".sdf" once the letters A to Z alone
// are lowered: no locale may fold other characters into "sdf".
bool HasSdfExtension(std::string_view path);

// Bytes as a window can show them: valid UTF-8 is kept, every ill-formed
// sequence (a Latin-1 file name, a cut character) and every control
// character or line separator (a name's line feed, tab or escape) becomes
// U+FFFD. Only for showing: a path is used by its bytes.
std::string TextForDisplay(std::string_view bytes);

// UTF-8 text in lower case, by the platform's Unicode rules.
std::string LowerCaseText(std::string_view text);

// The program's message texts join two lines with LF then CR; a toolkit
// would show the CR as a glyph or an extra break, so it goes.
std::string MessageLinesForDisplay(std::string text);

// Whether the Qt window can open here, judged from the environment before
// Qt is asked (it aborts when it cannot): `platform` is QT_QPA_PLATFORM (a
// ";"-separated list tried in order), `display` DISPLAY for X11,
// `waylandDisplay` WAYLAND_DISPLAY. Null and empty mean unset.
bool HasGraphicalDisplay(const char* platform, const char* display, const char* waylandDisplay);

// How many warnings the window lists before it only counts the rest.
inline constexpr std::size_t kWarningsListed = 20;

// The text of the box after a conversion with warnings: first that the file
// at `destination` was written all the same ("« alim.asc » a été écrit,
// mais :"), then one "ligne N : TEXT" per warning, the first
// kWarningsListed of them, then how many more; lines joined as the
// program's messages are (LF CR).
std::string WarningsMessage(std::string_view destination, const std::vector<ConversionWarning>& warnings);

}  // namespace korvane
