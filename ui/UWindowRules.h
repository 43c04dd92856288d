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

// Where the users' guide is installed, from the window program's folder:
// "../share/doc/korvane/guide-korvane.html" on Linux, "guide-korvane.html"
// beside the program on Windows (the build's KORVANE_GUIDE_FROM_PROGRAM).
extern const std::string_view kGuideFromProgram;

// The users' guide of the program at `programPath` (the file system's bytes):
// `guideFromProgram`, whose folders are separated by "/", taken from the
// program's folder, its separators those of the program's path
// ("C:\Korvane\korvane.exe" -> "C:\Korvane\guide-korvane.html").
std::string GuidePathFromProgramPath(std::string_view programPath,
                                     std::string_view guideFromProgram = kGuideFromProgram,
                                     std::string_view separators = PathSeparators());

// True when the extension of `path` is ".sdf" once the letters A to Z alone
// are lowered: no locale may fold other characters into "sdf".
bool HasSdfExtension(std::string_view path);

// Bytes as a window can show them: valid UTF-8 is kept, every ill-formed
// sequence (a Latin-1 file name, a cut character) and every control
// character or line separator (a name's line feed, tab or escape) becomes
// U+FFFD. Only for showing: a path is used by its bytes.
std::string TextForDisplay(std::string_view bytes);

// The program's message texts join two lines with LF then CR; a toolkit
// would show the CR as a glyph or an extra break, so it goes.
std::string MessageLinesForDisplay(std::string text);

// How many warnings the window lists before it only counts the rest.
inline constexpr std::size_t kWarningsListed = 20;

// The text of the box after a conversion with warnings: first that the file
// at `destination` was written all the same ("« alim.asc » a été écrit,
// mais :"), then one "ligne N : TEXT" per warning, the first
// kWarningsListed of them, then how many more; lines joined as the
// program's messages are (LF CR).
std::string WarningsMessage(std::string_view destination, const std::vector<ConversionWarning>& warnings);

// How many changes the changes box lists before it only counts the rest.
inline constexpr std::size_t kChangesListed = 300;

// The text of the box after a conversion that changed the board: which file
// was compared ("Comparaison avec l'ancien « /cartes/alim.asc » :"), then
// one ChangeLine() a line, parts, pins and nets each after an empty line,
// the first kChangesListed of them, then how many more, then how many
// unnamed nets were only renumbered; lines joined as the program's messages
// are (LF CR).
std::string ChangesMessage(const BoardChanges& changes);

// The error box's text after a failed conversion: the program's fixed
// message, then why, in the converter's words made for a person, so that
// the box says what to fix:
//   the netlist      "ligne 26 : ligne de composant sans « PACKAGE= » : « V1,… »"
//   a file           the file and the reason ("la destination est en lecture
//                    seule : « C:\cartes\alim.asc »")
//   a footprint      "korvane-empreintes.csv:2: erreur : nom PADS vide : « RES40; »"
//   table
// Lines joined as the program's messages are (LF CR).
// Parts without a package (PartWithoutPackage) are listed one a line,
// "ligne 26 : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)", from
// `unpackaged`, the first kWarningsListed of them, then how many more.
std::string ConversionFailedMessage(const ConversionError& error,
                                    const std::vector<UnpackagedPart>& unpackaged = {});

// Whether the conversion failed for parts without a package and nothing
// else found so far: the window may then offer to leave them out.
bool FailedOnlyForUnpackagedParts(const ConversionOutcome& outcome);

// The question that offers to leave them out: "Ces composants n'ont pas de
// boîtier : V1 (VSINE), BAT1 (BATTERY). Les laisser de côté et convertir le
// reste ?", in the singular for one part; past kWarningsListed parts, the
// rest are counted.
std::string LeaveOutQuestion(const std::vector<UnpackagedPart>& parts);

// What the "Attention" box lists after a conversion that left parts out:
// one line per part left out, at its line, then the conversion's warnings.
std::vector<ConversionWarning> WarningsWithPartsLeftOut(const ConversionStats& stats);

// The status line after a failed conversion of the source shown as
// `shownSource`: never " traité". When the destination (`destination`, the
// file system's bytes) is still on disk, it is named: the file that a hasty
// import would take is the old one.
//   "C:\cartes\alim.sdf non traité : l'ancien alim.asc est inchangé"
std::string NotConvertedStatus(std::string_view shownSource, std::string_view destination,
                               bool destinationExists);

}  // namespace korvane
