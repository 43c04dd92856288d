#pragma once

// What a conversion reports besides its text: counts and the netlist
// checks' warnings. Shared by the converter and the checks, so neither has
// to include the other's header for them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UBoardChange.h"

namespace korvane {

// The longest a pin line may grow before it is closed: a line is closed as
// soon as it passes this many bytes.
inline constexpr std::size_t PinLineLimit = 60;

// What opens a net's line in the PADS text, before the net's name.
inline constexpr std::string_view kSignalPrefix = "*SIGNAL* ";

// Something the conversion did by its rules that a PCB tool will read as
// other connections than the schematic's, or that dropped part of the
// netlist. The output is written all the same.
struct ConversionWarning {
  std::size_t line = 0;  // 1-based source line, 0 when none applies
  std::string text;      // French, UTF-8
};

// A part whose record has no "PACKAGE=": ISIS writes such records for the
// parts that only the simulation knows (sources, batteries, probes), which
// the conversion refuses by default. Its fields as the record writes them
// (bytes, most often Windows-1252).
struct UnpackagedPart {
  std::string reference;  // the first field
  std::string device;     // the second: the device's name, "VSINE"
  std::string value;      // the third, up to the next comma
  std::size_t line = 0;   // 1-based source line
};

// "V1 (VSINE)", "V1" when the device is empty: the part as a list names it,
// UTF-8, control bytes escaped (QuoteLine).
std::string UnpackagedPartName(const UnpackagedPart& part);
// "le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)": the error for one.
std::string UnpackagedPartText(const UnpackagedPart& part);
// "V1 (VSINE), BAT1 (BATTERY)".
std::string UnpackagedPartsList(const std::vector<UnpackagedPart>& parts);

struct ConversionStats {
  std::string destination;   // the file written
  std::size_t parts = 0;     // part records converted
  std::size_t nets = 0;      // nets converted
  std::size_t sourceLines = 0;
  std::size_t otherLinks = 0;  // other hard links of the replaced file: they keep the old text
  std::size_t renamedFootprints = 0;  // parts whose package a footprint table renamed
  std::vector<std::string> footprintTables;  // the tables looked in, the one that wins first
  std::vector<ConversionWarning> warnings;
  // Every part without "PACKAGE=" in the part list, in source order: on a
  // failure of kind PartWithoutPackage, those that made it; after a
  // conversion that left them out (ConversionOptions::omitUnpackaged), those
  // left out.
  std::vector<UnpackagedPart> unpackagedParts;
  // What changed on the board since the destination's last conversion:
  // set when the destination replaced was a PADS netlist that could be
  // compared (ConversionOptions::changes).
  std::optional<BoardChanges> changes;
};

}  // namespace korvane
