#pragma once

// ISIS SDF netlist -> PADS ASCII netlist: the conversion's entry points and
// its steps. UFileAsc.cpp reads the data path from SDF lines to PADS text top
// to bottom; the lines it reads are UMarkedLines.h's, the text it writes
// UPadsWriter.h's, the parts it may leave out UOmittedParts.h's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "UConversionError.h"
#include "UConversionStats.h"
#include "ULineReader.h"
#include "UPadsWriter.h"
#include "UPinOrder.h"

namespace korvane {

class FootprintTable;

// Record rewriting. Each raises ConversionError (the kind of the record's
// fault, the record as excerpt, no line) when the line lacks what it needs.
std::string ConvertPartLine(std::string line);  // "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8"
std::string ExtractNetName(std::string line);   // "GND,3" -> "GND"
std::string ConvertPinLine(std::string line);   // "R1,PS,2" -> "R1.2"; "R1,5" -> ""

// The user-facing message of every failed conversion (Windows-1252; the two
// lines are joined by LF then CR).
inline constexpr std::string_view kConversionFailedMessage =
    "Erreur lors du traitement :\n\r"
    "Verifier que le fichier source est bien un fichier netlist d'ISIS";

// Where a conversion reads the netlist.
class ConversionSource {
 public:
  // The file at `path`, opened by the conversion (see SourceFile for what is
  // refused).
  static ConversionSource File(std::string path) { return ConversionSource(std::move(path)); }
  // A source already open, read to its end: a FileLineReader, or standard
  // input (StandardInput in cli/UConsole.h). Such a source has no folder
  // of its own to find a board's footprint table in.
  static ConversionSource Stream(StreamLineReader& reader) { return ConversionSource(&reader); }
  // Bytes in memory, which must outlive the conversion.
  static ConversionSource Bytes(std::string_view bytes) { return ConversionSource(bytes); }

  using Where = std::variant<std::string, StreamLineReader*, std::string_view>;
  const Where& where() const noexcept { return where_; }

 private:
  explicit ConversionSource(Where where) : where_(std::move(where)) {}
  Where where_;
};

// Where the converted text goes. Nothing reaches a destination unless the
// whole conversion succeeds.
class ConversionDestination {
 public:
  // The file at `path`, replaced only once the whole text is safely on
  // disk; on any failure it is left as it was.
  static ConversionDestination File(std::string path) { return ConversionDestination(std::move(path)); }
  // `text`, set on success only: also the way to a destination that cannot
  // be taken back once written to, such as standard output.
  static ConversionDestination Memory(std::string& text) { return ConversionDestination(&text); }

  using Where = std::variant<std::string, std::string*>;
  const Where& where() const noexcept { return where_; }

 private:
  explicit ConversionDestination(Where where) : where_(std::move(where)) {}
  Where where_;
};

// How a conversion treats what the netlist checks find, and how it names
// packages and orders pins.
struct ConversionOptions {
  // Any warning fails the conversion (kind StrictWarnings) before the
  // destination is touched.
  bool strict = false;
  // Whether the netlist checks watch the conversion and fill `warnings`.
  // They never change the text; off is for measuring what they cost.
  bool checks = true;
  // The user's names for packages (UFootprintTable.h); a package a rule
  // matches takes the rule's name instead of the built-in renaming.
  const FootprintTable* footprints = nullptr;
  // Without `footprints`, the tables FindFootprintTables() finds for the
  // source, read before the source is opened: a bad one fails the
  // conversion, its error naming the table.
  bool findFootprints = false;
  // The order of the pins of a net: the user's locale's when null.
  PinCollator* order = nullptr;
  // Parts without "PACKAGE=" (simulation-only parts) are left out instead
  // of failing the conversion (kind PartWithoutPackage, every such part in
  // the stats): no part line, their pins dropped from every net, and a
  // warning for each net that this leaves with fewer than two pins. The
  // stats list those left out.
  bool omitUnpackaged = false;
  // When the destination file is a PADS netlist (its first line the PADS
  // header), it is read as the new text is written, before it is replaced,
  // and compared with it: the board's changes land in the stats. An old
  // file that cannot be compared gives no report and never fails the
  // conversion.
  bool changes = true;
};

// What became of one conversion: the counts so far, and on failure why.
struct ConversionOutcome {
  ConversionStats stats;
  std::optional<ConversionError> error;

  bool Succeeded() const noexcept { return !error; }
};

// The conversion, from SDF bytes to PADS bytes. It raises nothing: every
// failure, memory running out included, ends in `error`.
ConversionOutcome Convert(const ConversionSource& source, const ConversionDestination& destination,
                          const ConversionOptions& options = {});

// Converts the file at `sourcePath` into the file named by changing its
// extension to ".asc" (DestinationPath), with the options' defaults. Returns
// whether that file was written: Convert()'s outcome, which lands in
// `outcome` when given, says why not. It shows and prints nothing: each
// front end reports the failure its own way.
bool ConvertNetlist(const std::string& sourcePath, ConversionOutcome* outcome = nullptr);

// ConvertNetlist() with the footprint tables FindFootprintTables()
// (UFootprintTable.h) finds: the window's conversion. A bad table fails it,
// its error naming the table.
bool ConvertNetlistWithFootprints(const std::string& sourcePath, ConversionOutcome* outcome);

// The destination ConvertNetlist writes for a source path.
std::string DestinationPath(const std::string& sourcePath);

}  // namespace korvane
