#pragma once

// ISIS SDF netlist -> PADS ASCII netlist.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionError.h"
#include "UConversionStats.h"
#include "ULineReader.h"
#include "UPinOrder.h"

namespace korvane {

class FootprintTable;

// Record rewriting. Each raises ConversionError (kind Record) with its fixed
// text when the line lacks what it needs.
std::string ConvertPartLine(std::string line);  // "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8"
std::string ExtractNetName(std::string line);   // "GND,3" -> "GND"
std::string ConvertPinLine(std::string line);   // "R1,PS,2" -> "R1.2"; "R1,5" -> ""

inline constexpr std::string_view kPadsHeader = "!PADS-POWERPCB-V3.0-BASIC!";

// The user-facing message of every failed conversion (Windows-1252; the two
// lines are joined by LF then CR).
inline constexpr std::string_view kConversionFailedMessage =
    "Erreur lors du traitement :\n\r"
    "Verifier que le fichier source est bien un fichier netlist d'ISIS";

// What became of one conversion: on failure, `error` says why.
struct ConversionOutcome {
  ConversionStats stats;
  std::optional<ConversionError> error;
};

// How a conversion treats what the netlist checks find.
struct ConversionOptions {
  // Any warning fails the conversion (kind Warnings) before the destination
  // is touched.
  bool strict = false;
  // Whether the netlist checks watch the conversion and fill `warnings`.
  // They never change the text; off is for measuring what they cost.
  bool checks = true;
  // The user's names for packages (UFootprintTable.h); a package a rule
  // matches takes the rule's name instead of the built-in renaming.
  const FootprintTable* footprints = nullptr;
};

// In-memory conversion: the whole destination text for the given source
// bytes, pins ordered by `order` (the user's locale when null). Throws
// ConversionError.
std::string ConvertNetlistText(std::string_view source, ConversionStats* stats = nullptr,
                               PinCollator* order = nullptr, const ConversionOptions& options = {});

// Converts the file at `sourcePath` into `destinationPath`. The destination
// is replaced only once the whole text is safely on disk; on any failure it
// is left as it was. Throws ConversionError.
void ConvertNetlistFile(const std::string& sourcePath, const std::string& destinationPath,
                        ConversionStats& stats, const ConversionOptions& options = {});

// The same from a source already open: a FileLineReader, or standard input
// (StandardInput in cli/UConsole.h). The source is read to its end.
void ConvertNetlistStream(StreamLineReader& source, const std::string& destinationPath,
                          ConversionStats& stats, const ConversionOptions& options = {});

// The same into memory, for a destination that cannot be taken back once
// written to, such as standard output: on failure there is no text at all.
std::string ConvertNetlistStreamToText(StreamLineReader& source, ConversionStats& stats,
                                       const ConversionOptions& options = {});

// Runs `conversion` and returns the error it ended with, any exception
// turned into a ConversionError (Memory, Internal); nothing on success.
std::optional<ConversionError> CatchConversionError(const std::function<void()>& conversion);

// Converts the file at `sourcePath` into the file named by changing its
// extension to ".asc". Returns true on success; on failure it returns false
// and `outcome->error` tells why. It shows and prints nothing: each front end
// reports the failure its own way.
bool ConvertNetlist(const std::string& sourcePath, ConversionOutcome* outcome = nullptr);

// The destination ConvertNetlist writes for a source path.
std::string DestinationPath(const std::string& sourcePath);

}  // namespace korvane
