#pragma once

// ISIS SDF netlist -> PADS ASCII netlist.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionError.h"

namespace korvane {

// Record rewriting. Each raises ConversionError (kind Record) with its fixed
// text when the line lacks what it needs.
std::string ConvertPartLine(std::string line);  // "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8"
std::string ExtractNetName(std::string line);   // "GND,3" -> "GND"
std::string ConvertPinLine(std::string line);   // "R1,PS,2" -> "R1.2"; "R1,5" -> ""

// The longest a pin line may grow before it is closed: a line is closed as
// soon as it passes this many bytes.
inline constexpr std::size_t PinLineLimit = 60;

inline constexpr std::string_view kPadsHeader = "!PADS-POWERPCB-V3.0-BASIC!";

// The user-facing message of every failed conversion (Windows-1252; the two
// lines are joined by LF then CR).
inline constexpr std::string_view kConversionFailedMessage =
    "Erreur lors du traitement :\n\r"
    "Verifier que le fichier source est bien un fichier netlist d'ISIS";

// Something the conversion dropped, or that PADS readers will read
// differently from the schematic: `text` is French, in UTF-8; `line` is the
// 1-based source line it is about.
struct ConversionWarning {
  std::size_t line = 0;
  std::string text;
};

struct ConversionStats {
  std::string destination;   // the file written
  std::size_t parts = 0;     // part records converted
  std::size_t nets = 0;      // nets converted
  std::size_t sourceLines = 0;
  std::vector<ConversionWarning> warnings;  // in source-line order
};

// In-memory conversion: the whole destination text for the given source
// bytes. Throws ConversionError.
std::string ConvertNetlistText(std::string_view source,
                               ConversionStats* stats = nullptr);

// Converts the file at `sourcePath` into the file named by changing its
// extension to ".asc". The destination is replaced only once the whole text
// is safely on disk; on any failure it is left as it was. Returns true on
// success. On failure the installed reporter has been told, once, before this
// returns false.
bool ConvertNetlist(const std::string& sourcePath,
                    ConversionStats* stats = nullptr);

// The destination ConvertNetlist writes for a source path.
std::string DestinationPath(const std::string& sourcePath);

// What a front end does with a failed conversion: the window shows a box with
// kConversionFailedMessage, the headless converter prints the error's
// details. The default writes kConversionFailedMessage to stderr.
using ConversionErrorReporter =
    std::function<void(const std::string& sourcePath, const ConversionError&)>;

// Installs `reporter` (an empty one restores the default); returns the
// previous one.
ConversionErrorReporter SetConversionErrorReporter(ConversionErrorReporter reporter);

}  // namespace korvane
