#pragma once

// The footprint table: the user's own names for ISIS packages, so that a
// netlist lands in the PCB tool with its library's decal names. A text file
// as a French spreadsheet writes CSV, one rule a line:
//
//   ISIS;PADS                  a header, in any letter case (first row only)
//   # a comment                ignored, as are empty rows
//   RES40;RES400               an exact name
//   ELEC-RAD*;CAPPR-*          a prefix: ELEC-RAD10 becomes CAPPR-10
//   CONN-SIL*;CONN             a prefix whose whole name is replaced
//
// An exact rule wins over a prefix rule, the longest prefix over shorter
// ones. Names are bytes, matched as the netlist writes the package, letter
// case told apart; a table in UTF-8 also matches its names' Windows-1252
// spelling, the code page ISIS writes. A package a rule matches skips the
// built-in DIL/DIP renaming.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionError.h"
#include "UConversionStats.h"
#include "ULineReader.h"

namespace korvane {

// The board's own table, in the netlist's folder.
inline constexpr std::string_view kBoardFootprintTableName = "korvane-empreintes.csv";

// A table larger than this is no footprint table: it is refused rather than
// read into memory.
inline constexpr std::size_t kFootprintTableLimit = 16 * 1024 * 1024;

struct FootprintRule {
  std::string isis;          // the name, or the prefix without its "*"
  bool prefix = false;       // "ELEC-RAD*": every package that begins with `isis`
  std::string pads;          // the new name, without its final "*"
  bool carriesRest = false;  // "CAPPR-*": the rest of the package follows `pads`
  std::string table;         // the table's name as messages show it
  std::size_t line = 0;      // the rule's 1-based line there
};

// The name a rule gives a package, and that rule.
struct FootprintRename {
  std::string name;
  const FootprintRule* rule = nullptr;  // into the table looked in
};

class FootprintTable {
 public:
  // Reads the table's bytes; `name` is the file as messages show it. Throws
  // ConversionError (kind FootprintTableRow, file `name`, the row's line) at the
  // first bad row.
  static FootprintTable Parse(std::string_view bytes, const std::string& name);

  // Takes in `lower`'s rules for ISIS names this table has no rule for: a
  // board's table over the user's.
  void MergeOver(const FootprintTable& lower);

  // The name a rule gives `package`, or nothing when no rule matches.
  std::optional<FootprintRename> Lookup(std::string_view package) const;

  // The tables this one was read from, the one that wins first.
  const std::vector<std::string>& Names() const noexcept { return names_; }
  std::size_t RuleCount() const noexcept { return exact_.size() + prefixes_.size(); }

 private:
  using Rules = std::map<std::string, FootprintRule, std::less<>>;
  void Add(FootprintRule rule, std::string_view line);

  Rules exact_;
  Rules prefixes_;
  std::size_t longestPrefix_ = 0;
  std::vector<std::string> names_;
};

// "1 empreinte renommée", "4 empreintes renommées".
std::string RenamedFootprintsText(std::size_t count);

// Where the board's table of a netlist stands: kBoardFootprintTableName in
// the netlist's folder.
std::string BoardFootprintTablePath(const std::string& netlistPath);

// The table at `path`. Throws ConversionError (subject FootprintTable) when it
// cannot be read or has a bad row.
FootprintTable LoadFootprintTable(const std::string& path);

// The tables a netlist is converted with when none is named: the board's,
// then the user's (UserFootprintTablePath()), the board's rules winning for
// the same ISIS name. Nothing when neither file exists. An empty
// `netlistPath` (standard input) has no board's table. Throws as
// LoadFootprintTable().
std::optional<FootprintTable> FindFootprintTables(const std::string& netlistPath);

// The packages of a netlist's part list, for writing a table: each package
// with its number of parts, sorted by name.
struct PackageUse {
  std::string package;
  std::size_t parts = 0;
};
// A part record the conversion cannot split (no comma, one comma).
struct RefusedPartRecord {
  std::size_t line = 0;
  ConversionErrorKind fault = ConversionErrorKind::PartWithoutComma;
};
struct PartListPackages {
  std::vector<PackageUse> packages;
  // The parts without "PACKAGE=", which the conversion refuses or leaves
  // out, in source order.
  std::vector<UnpackagedPart> unpackaged;
  std::vector<RefusedPartRecord> refused;
};
// Reads from the "*PARTLIST" line to the first empty line after it. Throws
// ConversionError (kind MissingPartList) when there is no part list.
PartListPackages ReadPartListPackages(LineReader& lines);

// Per platform (UFootprintTablePosix.cpp, UFootprintTableWin32.cpp):
//
// The user's table: $XDG_CONFIG_HOME/korvane/empreintes.csv (by default
// ~/.config/korvane/) on POSIX, %APPDATA%\Korvane\empreintes.csv on Windows;
// empty when the system names no such folder.
std::string UserFootprintTablePath();
// The bytes of the file at `path`, at most `limit` of them. Others may go on
// writing it meanwhile (a spreadsheet holding it open). Throws
// ConversionError (kind FootprintTableNotRead, file `path`).
std::string ReadFootprintTableFile(const std::string& path, std::size_t limit);
// The error ReadFootprintTableFile() throws: the table `path` cannot be read.
[[noreturn]] void FootprintTableReadError(const std::string& path, std::string detail);

}  // namespace korvane
