#pragma once

// Small rules of the window that depend on no widget, kept apart so that they
// can be checked as tables.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The title a message box gets when it has none of its own: the program
// file's name without its folder, cut before its first dot, every character
// after the first in lower case ("C:\Prog\CONVERT.V2.EXE" -> "Convert").
// `separators` are the characters that end a folder name.
QString ApplicationTitleFromProgramPath(const QString& programPath,
                                        QStringView separators = u"/");

// Splits a Windows command line the way Windows programs of this kind read
// their arguments: runs of bytes 1..32 separate arguments; a stretch in
// double quotes may hold them and loses its quotes, joining what stands
// directly before and after it; an empty pair of quotes where an argument
// would begin is skipped; there is no escape character. The first element is
// the program itself. Splitting stops at the first empty argument.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// True when the extension of `path` is ".sdf" once the letters A to Z alone
// are lowered: no locale may fold other characters into "sdf".
bool HasSdfExtension(std::string_view path);

// The program's message texts join two lines with LF then CR; a toolkit label
// would show the CR as a glyph or an extra break, so it goes.
QString MessageLinesForDisplay(QString text);

}  // namespace korvane
