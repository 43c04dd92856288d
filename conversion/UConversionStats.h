#pragma once

// What a conversion reports besides its text: counts and the netlist
// checks' warnings. Shared by the converter and the checks, so neither has
// to include the other's header for them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

struct ConversionStats {
  std::string destination;   // the file written
  std::size_t parts = 0;     // part records converted
  std::size_t nets = 0;      // nets converted
  std::size_t sourceLines = 0;
  std::size_t otherLinks = 0;  // other hard links of the replaced file: they keep the old text
  std::size_t renamedFootprints = 0;  // parts whose package a footprint table renamed
  std::vector<std::string> footprintTables;  // the tables looked in, the one that wins first
  std::vector<ConversionWarning> warnings;
};

}  // namespace korvane
