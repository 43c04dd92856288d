// The footprint table: its rules, its bad rows, where it is found and in
// which order, and what it changes in a conversion.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestConvert.h"
#include "PadsText.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UFootprintTable.h"
#include "UPinOrder.h"
#include "UPlatform.h"

namespace {

using korvane::ConversionError;
using korvane::FootprintTable;
using korvane::test::ScratchDir;

// Flattens a lookup to the new name alone, keeping "no rule matched" (nothing) apart from a
// rename. It leaves Lookup's encoding argument at its default, and the names come out in
// Windows-1252 then: in kRules the UTF-8 rule "RÉS*;RéS-*" is expected to give the bytes
// "R\xE9S-10".
std::optional<std::string> Renamed(const FootprintTable& table, const std::string& package) {
  std::optional<korvane::FootprintRename> rename = table.Lookup(package);
  if (!rename) return std::nullopt;
  return rename->name;
}

// One table text and one package looked up in it. The texts are std::string, since some rows hold
// bytes that are not UTF-8.
struct RuleRow {
  const char* why;
  std::string table;
  std::string package;
  std::optional<std::string> name;  // nothing: no rule matches
};

// With "X*;Y*" the part of the package after X is appended to Y unchanged. So "ELEC*;Y-*" turns
// ELEC-RAD20 into "Y-" plus "-RAD20", hence the two hyphens of "Y--RAD20", while "ELEC-RAD1*;Z-*"
// leaves only the "0" of ELEC-RAD10 and gives "Z-0". Where several rules fit, an exact one comes
// first, then the longest prefix; their order in the table does not count.
const RuleRow kRules[] = {
    {"an exact rule", "RES40;RES400\n", "RES40", "RES400"},
    {"letter case counts, as everywhere in the netlist", "RES40;RES400\n", "res40", std::nullopt},
    {"an exact rule matches the whole name only", "RES40;RES400\n", "RES400", std::nullopt},
    {"a prefix carries the rest over", "ELEC-RAD*;CAPPR-*\n", "ELEC-RAD10", "CAPPR-10"},
    {"a prefix matches the prefix itself", "ELEC-RAD*;CAPPR-*\n", "ELEC-RAD", "CAPPR-"},
    {"a prefix to a plain name replaces the whole", "CONN-SIL*;CONN\n", "CONN-SIL3", "CONN"},
    {"a prefix to \"*\" cuts the prefix", "ELEC-*;*\n", "ELEC-RAD10", "RAD10"},
    {"\"*\" alone takes every package", "*;GENERIC\n", "TO92", "GENERIC"},
    {"an exact rule wins over a prefix, even written after it", "ELEC-RAD*;A-*\nELEC-RAD10;B\n",
     "ELEC-RAD10", "B"},
    {"the prefix still takes the others", "ELEC-RAD*;A-*\nELEC-RAD10;B\n", "ELEC-RAD5", "A-5"},
    {"the longest prefix wins", "E*;X-*\nELEC*;Y-*\nELEC-RAD1*;Z-*\n", "ELEC-RAD10", "Z-0"},
    {"a shorter prefix where the longer one does not fit", "E*;X-*\nELEC*;Y-*\nELEC-RAD1*;Z-*\n",
     "ELEC-RAD20", "Y--RAD20"},
    {"a header in any letter case, comments, empty and blank rows, CR LF",
     "Isis;pads\r\n# footprints of the lab\r\n\r\n  \r\n;;\r\nRES40;RES400\r\n", "RES40", "RES400"},
    {"the header is the first row only: later it is a rule", "RES40;RES400\nISIS;PADS\n", "ISIS", "PADS"},
    {"lone CR ends lines too, and a last line needs no end", "A;B\rRES40;RES400", "RES40", "RES400"},
    {"a spreadsheet's byte order mark, blanks and quotes around cells",
     "\xEF\xBB\xBF\"ISIS\";\"PADS\"\n \"RES40\" ; \"RES400\" \n", "RES40", "RES400"},
    {"the same rule twice is no conflict", "RES40;RES400\nRES40;RES400\n", "RES40", "RES400"},
    {"a Windows-1252 table matches Windows-1252 names", "R\xC9S*;RES-*\n", "R\xC9S10", "RES-10"},
    {"a UTF-8 table matches the name as ISIS writes it, in Windows-1252",
     "RÉS*;RéS-*\n", "R\xC9S10", "R\xE9S-10"},
    {"a header only: no rule", "ISIS;PADS\n", "RES40", std::nullopt},
};

// Each row gets a table of its own, so no rule leaks into the next row. The text is parsed from
// memory: "t.csv" is only the name the table goes by, and no such file is needed.
TEST(FootprintTable, Rules) {
  for (const RuleRow& row : kRules) {
    SCOPED_TRACE(row.why);
    FootprintTable table = FootprintTable::Parse(row.table, "t.csv");
    EXPECT_EQ(Renamed(table, row.package), row.name);
  }
}

// One encoding in each .asc, the netlist's: the new name is given in the
// encoding asked for, whatever the table's and whichever spelling of the
// ISIS name matched.
TEST(FootprintTable, NamesComeInTheNetlistsEncoding) {
  using korvane::NetlistEncoding;
  // The accented prefix rule is in this table so that one rule can be reached by both spellings of
  // its ISIS name, the Windows-1252 bytes and the UTF-8 ones.
  const FootprintTable utf8 = FootprintTable::Parse("RES40;RÉS400\nRÉS*;CAPÉ*\n", "t.csv");
  const FootprintTable ansi = FootprintTable::Parse("RES40;R\xC9S400\n", "t.csv");
  // A literal is split after "\xC9" where a digit follows, as in "CAP\xC9" "1": a hexadecimal
  // escape takes in every hexadecimal digit after it, so "\xC91" would be read as one character
  // too large for a byte.
  struct {
    const char* why;
    // A reference to one of the two tables above, so both must be declared before the rows and
    // outlive them.
    const FootprintTable& table;
    std::string package;
    // The encoding of the netlist being converted, which the name must come out in. It says
    // nothing of the table's own encoding, nor of the bytes in `package`.
    NetlistEncoding encoding;
    std::string name;
  } rows[] = {
      {"a plain ISIS name, a Windows-1252 netlist", utf8, "RES40", NetlistEncoding::Windows1252, "R\xC9S400"},
      {"a plain ISIS name, a UTF-8 netlist", utf8, "RES40", NetlistEncoding::Utf8, "RÉS400"},
      {"an accented ISIS name as ISIS writes it", utf8, "R\xC9S1", NetlistEncoding::Windows1252, "CAP\xC9" "1"},
      {"an accented ISIS name in UTF-8", utf8, "RÉS1", NetlistEncoding::Utf8, "CAPÉ1"},
      {"a Windows-1252 table, a UTF-8 netlist", ansi, "RES40", NetlistEncoding::Utf8, "RÉS400"},
      {"a Windows-1252 table, a Windows-1252 netlist", ansi, "RES40", NetlistEncoding::Windows1252, "R\xC9S400"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The two-argument lookup: the encoding chooses the form of the result, not which rules can
    // match. The package "R\xC9S1" matches the rule written "RÉS*" in UTF-8, and its rest "1" goes
    // behind the converted "CAPÉ".
    std::optional<korvane::FootprintRename> rename = row.table.Lookup(row.package, row.encoding);
    ASSERT_TRUE(rename.has_value());
    EXPECT_EQ(rename->name, row.name);
  }
}

// Lines in plain ASCII decide nothing, and a netlist with no other lines counts as Windows-1252.
// The first line with a byte beyond ASCII settles it for good: in the third row the folder name
// "\xC9tudes" comes before a UTF-8 "µ", and the answer stays Windows-1252. The last row is the
// reverse case.
TEST(FootprintTable, TellsTheNetlistsEncodingFromItsFirstLineBeyondAscii) {
  using korvane::NetlistEncoding;
  struct {
    std::vector<std::string> lines;
    NetlistEncoding encoding;
  } rows[] = {
      {{}, NetlistEncoding::Windows1252},
      {{"ISIS", "R1,1k,PACKAGE=RES40"}, NetlistEncoding::Windows1252},
      {{"ISIS", "Design: C:\\\xC9tudes\\a.DSN", "R1,1µ,PACKAGE=X"}, NetlistEncoding::Windows1252},
      {{"ISIS", "R1,1µ,PACKAGE=X", "R2,1\xB5,PACKAGE=X"}, NetlistEncoding::Utf8},
  };
  for (const auto& row : rows) {
    // The watch remembers what it has seen, so each row needs a new one, and the lines must be
    // given in the netlist's order.
    korvane::NetlistEncodingWatch watch;
    for (const std::string& line : row.lines) watch.See(line);
    EXPECT_EQ(watch.Encoding(), row.encoding) << ::testing::PrintToString(row.lines);
  }
}

TEST(FootprintTable, LookupNamesItsRule) {
  FootprintTable table = FootprintTable::Parse("ISIS;PADS\n# c\nELEC-RAD*;CAPPR-*\n", "board.csv");
  std::optional<korvane::FootprintRename> rename = table.Lookup("ELEC-RAD10");
  ASSERT_TRUE(rename);
  EXPECT_EQ(*rename->rule->table, "board.csv");
  EXPECT_EQ(rename->rule->line, 3u);
}

// One table that Parse must refuse, with everything the error must carry.
struct BadRow {
  const char* why;
  std::string table;
  std::size_t line;  // 0: the table as a whole
  // The exact message, without the table's name or the line, which the error holds separately.
  std::string detail;
  // The offending row as it is shown to the user: a tab appears as "\x09", while blanks stay as
  // they are. It is empty when the input is not text at all (UTF-16, a NUL byte).
  std::string excerpt;
};

// The two tables with NUL bytes are built with an explicit length, 6 and 9 bytes, because a
// std::string made from a plain literal would end at the first NUL. The length must be changed
// along with the text.
const BadRow kBadRows[] = {
    {"no \";\"", "ISIS;PADS\nRES40 RES400\n", 2,
     "ligne sans « ; » entre le nom ISIS et le nom PADS", "RES40 RES400"},
    {"a tab is no separator either", "RES40\tRES400\n", 1,
     "ligne sans « ; » entre le nom ISIS et le nom PADS", "RES40\\x09RES400"},
    {"an empty ISIS name", ";RES400\n", 1, "nom ISIS vide", ";RES400"},
    {"an empty PADS name", "RES40; \n", 1, "nom PADS vide", "RES40; "},
    {"two \";\"", "RES40;RES400;x\n", 1,
     "plus d'un « ; » : une règle est NOM_ISIS;NOM_PADS", "RES40;RES400;x"},
    {"a spreadsheet's third column, even empty", "RES40;RES400;\n", 1,
     "plus d'un « ; » : une règle est NOM_ISIS;NOM_PADS", "RES40;RES400;"},
    {"a blank in the PADS name", "RES40;RES 400\n", 1,
     "le nom PADS « RES 400 » contient une espace : un lecteur PADS le coupe", "RES40;RES 400"},
    {"a tab in the PADS name", "RES40;RES\t400\n", 1,
     "le nom PADS « RES\\x09" "400 » contient une tabulation : un lecteur PADS le coupe",
     "RES40;RES\\x09" "400"},
    {"an \"@\" in the PADS name", "RES40;R@400\n", 1,
     "le nom PADS « R@400 » contient « @ » : un lecteur PADS le coupe",
     "RES40;R@400"},
    {"the same ISIS name with two PADS names, lines counted past comments",
     "# lab\n\nRES40;RES400\nCAP*;C-*\nRES40;R400\n", 5,
     "« RES40 » a déjà le nom « RES400 » ligne 3", "RES40;R400"},
    {"the same prefix with two PADS names", "CAP*;C-*\nCAP*;C*\n", 2,
     "« CAP* » a déjà le nom « C-* » ligne 1", "CAP*;C*"},
    {"a \"*\" inside the ISIS name", "ELEC-*-RAD;C\n", 1,
     "« * » ne peut que terminer le nom ISIS", "ELEC-*-RAD;C"},
    {"a \"*\" inside the PADS name", "ELEC*;C*P*\n", 1,
     "« * » ne peut que terminer le nom PADS", "ELEC*;C*P*"},
    {"a rest to carry with no prefix to take it from", "RES40;RES-*\n", 1,
     "un nom PADS en « * » demande un nom ISIS en « * »", "RES40;RES-*"},
    {"UTF-16, as a spreadsheet's \"Unicode text\"", std::string("\xFF\xFEI\0S\0", 6), 0,
     "table en UTF-16 : enregistrez-la en CSV (UTF-8 ou ANSI)", ""},
    {"a NUL byte", std::string("A;B\nC;\0D\n", 9), 2, "ce n'est pas un fichier texte", ""},
    {"a UTF-8 PADS name with no Windows-1252 form, the encoding of ISIS's netlists", "RES40;RΩ4\n", 1,
     "le nom PADS « RΩ4 » n'a pas d'équivalent en Windows-1252, l'encodage des "
     "netlists d'ISIS",
     "RES40;RΩ4"},
};

TEST(FootprintTable, BadRowsNameTheTableAndTheLine) {
  for (const BadRow& row : kBadRows) {
    SCOPED_TRACE(row.why);
    try {
      FootprintTable::Parse(row.table, "korvane-empreintes.csv");
      // Reached only when Parse returns, that is, when it took the bad table. The failure is not
      // fatal, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.kind(), korvane::ConversionErrorKind::FootprintTableRow);
      EXPECT_EQ(error.file(), "korvane-empreintes.csv");
      EXPECT_EQ(error.line(), row.line);
      EXPECT_EQ(error.detail(), row.detail);
      EXPECT_EQ(error.excerpt(), row.excerpt);
    }
  }
}

// The direction matters: MergeOver is called on the table that wins and adds the other's rules to
// it. Conflicting names are settled here without an error, whereas the same conflict inside one
// table is refused.
TEST(FootprintTable, TheBoardsRulesWinOverTheUsers) {
  FootprintTable board = FootprintTable::Parse("RES40;RES400\nELEC*;E-*\n", "board.csv");
  FootprintTable user = FootprintTable::Parse("RES40;R-USER\nCAP10;C10\nELEC-RAD10;USER\n", "user.csv");
  board.MergeOver(user);
  EXPECT_EQ(Renamed(board, "RES40"), "RES400");  // the same ISIS name: the board's
  EXPECT_EQ(Renamed(board, "CAP10"), "C10");     // the user's where the board has none
  // One table once merged: an exact rule wins over a prefix, whoever wrote it.
  EXPECT_EQ(Renamed(board, "ELEC-RAD10"), "USER");
  // No exact rule fits ELEC-RAD5, so the board's prefix "ELEC*" applies: "E-" followed by the
  // rest, "-RAD5".
  EXPECT_EQ(Renamed(board, "ELEC-RAD5"), "E--RAD5");
  // Both tables are named after a merge, the winning one first.
  EXPECT_EQ(board.Names(), (std::vector<std::string>{"board.csv", "user.csv"}));
}

// What the table changes in a conversion: the packages it names, instead of
// the built-in DIL/DIP renaming, and nothing else.
TEST(FootprintTable, RenamesInTheConversion) {
  // The last part record has "PACKAGE=ELEC-RAD" where the reference stands. With its first comma
  // read as a space, the package found is "ELEC-RAD V", and the prefix rule carries " V" over into
  // "CAPPR- V".
  const std::string sdf =
      "*PARTLIST,5\r\nR1,RES,10k,PACKAGE=RES40,PINSWAP=\"1,2\"\r\nU1,NE555,NE555,PACKAGE=DIL08\r\n"
      "U2,X,X,PACKAGE=DIL14\r\nC1,CAP,1u,PACKAGE=ELEC-RAD10\r\nPACKAGE=ELEC-RAD,V,Z\r\n\r\n"
      "*NETLIST,1\r\nN1,2\r\nR1,PS,1\r\nU1,PS,1\r\n\r\n";
  FootprintTable table = FootprintTable::Parse("DIL08;SO8\nELEC-RAD*;CAPPR-*\n", "t.csv");
  korvane::ConversionOptions options;
  // The options hold a pointer to the table, which must therefore stay alive until the conversion
  // has returned.
  options.footprints = &table;
  options.checks = false;
  korvane::ConversionStats stats;
  std::unique_ptr<korvane::PinCollator> order = korvane::PinCollator::ForUserLocale();
  std::string asc = korvane::test::ConvertText(sdf, &stats, order.get(), options);
  // Only the part section is looked for, so the rest of the output may change without touching
  // this test. RES40 has no rule and stays, and DIL14 still gets the built-in DIP14.
  EXPECT_NE(asc.find("*PART*\r\nR1 RES@RES40\r\nU1 NE555@SO8\r\nU2 X@DIP14\r\nC1 CAP@CAPPR-10\r\n"
                     // The record's first comma reads as a space, in the package too.
                     "PACKAGE=ELEC-RAD V@CAPPR- V\r\n\r\n"),
            std::string::npos)
      << asc;
  // U1, C1 and the record beginning with "PACKAGE=" are counted. U2 is not: its DIP14 comes from
  // the built-in rule, not from the table.
  EXPECT_EQ(stats.renamedFootprints, 3u);
  // The record operation keeps the built-in rule alone.
  EXPECT_EQ(korvane::ConvertPartLine("U1,NE555,NE555,PACKAGE=DIL08"), "U1 NE555@DIP8");
}

// A prefix rule carries the rest of the netlist's package over: a blank or an
// "@" there ends up in the name written, which a PADS reader cuts.
TEST(FootprintTable, WarnsWhenARenamedPackageHoldsWhatAReaderCuts) {
  const std::string sdf =
      "*PARTLIST,4\r\nC1,CAP,1u,PACKAGE=ELEC-RAD 10\r\nC2,CAP,1u,PACKAGE=ELEC-RAD10\r\n"
      "C3,CAP,1u,PACKAGE=ELEC-RAD@5\r\nC4,CAP,1u,PACKAGE=BIG 1\r\n\r\n*NETLIST,0\r\n";
  FootprintTable table = FootprintTable::Parse("ELEC-RAD*;CAPPR-*\n", "t.csv");
  korvane::ConversionOptions options;
  options.footprints = &table;
  korvane::ConversionStats stats;
  std::unique_ptr<korvane::PinCollator> order = korvane::PinCollator::ForUserLocale();
  korvane::test::ConvertText(sdf, &stats, order.get(), options);
  std::vector<std::pair<std::size_t, std::string>> warnings;
  // Pairs of line and text let one comparison check the number, the order and the wording of the
  // warnings. For C1 the rest " 10" follows "CAPPR-", giving "CAPPR- 10".
  for (const korvane::ConversionWarning& w : stats.warnings) warnings.emplace_back(w.line, w.text);
  // C4's blank was there before any table: not the table's doing.
  EXPECT_EQ(warnings, (std::vector<std::pair<std::size_t, std::string>>{
                          {2, "la table d'empreintes renomme le boîtier en « CAPPR- 10 », qui contient une espace : "
                              "un lecteur PADS le coupe et lit un autre boîtier"},
                          {4, "la table d'empreintes renomme le boîtier en « CAPPR-@5 », qui contient « @ » : "
                              "un lecteur PADS le coupe et lit un autre boîtier"}}));
}

// Each record goes into one of three lists: packages, parts without PACKAGE=, and records that
// cannot be split. An empty "PACKAGE=" (C1) counts as a package whose name is empty, not as a
// missing one.
TEST(FootprintTable, ListsThePackagesOfAPartList) {
  const std::string sdf =
      "ISIS SCHEMATIC DESCRIPTION FORMAT 8.0\r\n*PARTLIST,5\r\nR1,RES,1k,EID=6,PACKAGE=RES40,PINSWAP=\"1,2\"\r\n"
      "R2,RES,2k,PACKAGE=RES40\r\nU1,CA3140,CA3140,EID=1,PACKAGE=DIL08\r\nP1,PROBE,x,PRIMTYPE=PROBE\r\n"
      "C1,C,1n,PACKAGE=\r\nR3,1k\r\nV1,VSINE,\"AMP=1, F=50\",EID=4\r\n\r\n*NETLIST,0\r\n";
  korvane::MemoryLineReader lines(sdf);
  korvane::PartListPackages found = korvane::ReadPartListPackages(lines);
  // The packages come sorted by name, not in file order: the file has RES40, DIL08, then the empty
  // name. The size is asserted first, as the indexing below depends on it.
  ASSERT_EQ(found.packages.size(), 3u);
  EXPECT_EQ(found.packages[0].package, "");
  EXPECT_EQ(found.packages[1].package, "DIL08");
  EXPECT_EQ(found.packages[2].package, "RES40");
  // R1 and R2 share RES40, so they make one entry with two parts.
  EXPECT_EQ(found.packages[2].parts, 2u);
  // Without PACKAGE=: parts the conversion refuses or leaves out, named.
  ASSERT_EQ(found.unpackaged.size(), 2u);
  EXPECT_EQ(found.unpackaged[0].reference, "P1");
  EXPECT_EQ(found.unpackaged[0].device, "PROBE");
  EXPECT_EQ(found.unpackaged[0].value, "x");
  EXPECT_EQ(found.unpackaged[0].line, 6u);
  EXPECT_EQ(found.unpackaged[1].reference, "V1");
  EXPECT_EQ(found.unpackaged[1].value, "\"AMP=1");  // cut at the comma, quotes or not, as the converter cuts
  EXPECT_EQ(found.unpackaged[1].line, 9u);
  // A record it cannot split at all.
  ASSERT_EQ(found.refused.size(), 1u);
  EXPECT_EQ(found.refused[0].line, 8u);
  EXPECT_EQ(found.refused[0].fault, korvane::ConversionErrorKind::PartWithOneComma);

  // A text with no part list at all is an error, not an empty result.
  korvane::MemoryLineReader none("no part list\r\n");
  EXPECT_THROW(korvane::ReadPartListPackages(none), ConversionError);
}

// Where the tables are found. The user's folder comes from the environment,
// set here for this process.
void SetEnvironment(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, so "nothing" and an empty string come to the
  // same here.
  _putenv_s(name, value ? value->c_str() : "");
#else
  // POSIX keeps an unset variable apart from an empty one, so restoring "nothing" must unset it.
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
#endif
}

#ifdef _WIN32
constexpr const char* kUserFolderVariable = "APPDATA";
#else
constexpr const char* kUserFolderVariable = "XDG_CONFIG_HOME";
#endif

// Points the user's table at `folder` for the test's length, and says where
// the table is then.
class UserFolder {
 public:
  // The old value is copied before the variable is changed, because the pointer from getenv may no
  // longer hold it afterwards. The environment belongs to the whole process: two tests using this
  // class must not run at once in one process.
  explicit UserFolder(const std::string& folder) {
    if (const char* old = std::getenv(kUserFolderVariable)) old_ = old;
    SetEnvironment(kUserFolderVariable, folder);
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT or an
  // exception.
  ~UserFolder() { SetEnvironment(kUserFolderVariable, old_); }
  // A copy would restore the variable a second time, and perhaps too early, while the original is
  // still in use.
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

 private:
  // Nothing when the variable was not set before; it is then unset again.
  std::optional<std::string> old_;
};

TEST(FootprintPlaces, TheUsersTable) {
  ScratchDir dir;
#ifdef _WIN32
  {
    UserFolder folder("C:\\users\\lea\\AppData\\Roaming");
    EXPECT_EQ(korvane::UserFootprintTablePath(), "C:\\users\\lea\\AppData\\Roaming\\Korvane\\empreintes.csv");
  }
  {
    UserFolder folder("");  // no %APPDATA%: no user's table
    EXPECT_EQ(korvane::UserFootprintTablePath(), "");
  }
#else
  std::optional<std::string> home;
  // Copied at once, for the same reason as in UserFolder: the setenv below may invalidate the
  // pointer.
  if (const char* old = std::getenv("HOME")) home = old;
  ::setenv("HOME", "/home/lea", 1);
  {
    // The slash at the end must not be doubled in the path.
    UserFolder folder("/etc/xdg-lea/");
    EXPECT_EQ(korvane::UserFootprintTablePath(), "/etc/xdg-lea/korvane/empreintes.csv");
  }
  {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    UserFolder folder("relative");
    EXPECT_EQ(korvane::UserFootprintTablePath(), "/home/lea/.config/korvane/empreintes.csv");
  }
  {
    // Set but empty counts as unset, so the path falls back on HOME.
    UserFolder folder("");
    EXPECT_EQ(korvane::UserFootprintTablePath(), "/home/lea/.config/korvane/empreintes.csv");
  }
  // HOME is put back by hand, with no guard object. The checks above are EXPECTs, which do not
  // return; an ASSERT among them could skip this line and leave /home/lea to the tests that
  // follow.
  SetEnvironment("HOME", home);
#endif
}

// One combination of the two tables, and what the search must make of it.
struct PlaceRow {
  const char* why;
  std::optional<std::string> board;  // korvane-empreintes.csv beside the netlist
  std::optional<std::string> user;   // the user's empreintes.csv
  std::string expected;              // what RES40, CAP10, DIL08 become, blank-separated
  // Placeholders, since the real paths are known only once the scratch folder exists. They stand
  // in the order the tables are to be named, the board's first.
  std::vector<std::string> names;    // the tables named, "board" and "user"
};

const PlaceRow kPlaces[] = {
    {"no table: nothing found", std::nullopt, std::nullopt, "- - -", {}},
    {"the board's table alone", "RES40;RES400\n", std::nullopt, "RES400 - -", {"board"}},
    {"the user's table alone", std::nullopt, "CAP10;C10\n", "- C10 -", {"user"}},
    {"both: the board's rule wins for one name, the user's others apply", "RES40;RES400\n",
     "RES40;R-USER\nCAP10;C10\nDIL08;SO8\n", "RES400 C10 SO8", {"board", "user"}},
};

// The tables are real files in a new scratch folder for each row, so a table written for one row
// cannot be found by the next.
TEST(FootprintPlaces, TheBoardsThenTheUsers) {
  for (const PlaceRow& row : kPlaces) {
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    std::filesystem::create_directories(korvane::test::NativePath(dir.Path("config/korvane")));
    // The user's folder is "korvane" on POSIX and "Korvane" on Windows. Making both serves either
    // platform; where case is ignored the second call finds the folder there, which is no error.
    std::filesystem::create_directories(korvane::test::NativePath(dir.Path("config/Korvane")));
    UserFolder folder(dir.Path("config"));
    // Asked only after UserFolder has set the variable, otherwise this would be the path of the
    // real user's table.
    const std::string user = korvane::UserFootprintTablePath();
    const std::string netlist = dir.Path("board.sdf");
    const std::string board = korvane::BoardFootprintTablePath(netlist);
    EXPECT_EQ(board, dir.Path("korvane-empreintes.csv"));
    if (row.board) dir.Write("korvane-empreintes.csv", *row.board);
    // The stream is a temporary, closed at the end of the statement, so the whole table is on disk
    // before the search reads it.
    if (row.user) std::ofstream(korvane::test::NativePath(user), std::ios::binary) << *row.user;

    std::optional<FootprintTable> tables = korvane::FindFootprintTables(netlist);
    // With neither file there the search gives nothing at all, rather than a table without rules.
    ASSERT_EQ(tables.has_value(), !row.names.empty());
    if (!tables) continue;
    std::string found;
    for (const char* package : {"RES40", "CAP10", "DIL08"}) {
      // A package without a rule shows as "-", so each of the three keeps its place: the user's
      // table alone gives "- C10 -".
      found += (found.empty() ? "" : " ") + Renamed(*tables, package).value_or("-");
    }
    EXPECT_EQ(found, row.expected);
    std::vector<std::string> names;
    for (const std::string& name : row.names) names.push_back(name == "board" ? board : user);
    EXPECT_EQ(tables->Names(), names);
  }
}

// An empty netlist path stands for standard input, which has no folder to search.
TEST(FootprintPlaces, StandardInputHasNoBoardsTable) {
  ScratchDir dir;
  // This folder is not created, so a table belonging to whoever runs the tests cannot affect the
  // result.
  UserFolder folder(dir.Path("none"));
  EXPECT_FALSE(korvane::FindFootprintTables(""));
}

// A bad table stops the conversion before anything is written, and says
// which table it is.
TEST(FootprintPlaces, ABadTableWritesNothing) {
  ScratchDir dir;
  UserFolder folder(dir.Path("none"));
  const std::string netlist = dir.Write("board.sdf", "*PARTLIST\r\nR1,1k,PACKAGE=RES40\r\n\r\n*NETLIST\r\n");
  // An earlier result at the destination: it must survive the failed conversion byte for byte.
  dir.Write("board.asc", "old");
  dir.Write("korvane-empreintes.csv", "ISIS;PADS\r\nRES40;RES 400\r\n");
  korvane::ConversionOutcome outcome;
  EXPECT_FALSE(korvane::ConvertNetlistWithFootprints(netlist, &outcome));
  // Fatal if there is no error, since the lines below dereference it.
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->file(), dir.Path("korvane-empreintes.csv"));
  EXPECT_EQ(outcome.error->line(), 2u);
  EXPECT_EQ(korvane::test::ReadFile(dir.Path("board.asc")), "old");

  // The same netlist, with the table corrected: this shows that the table alone was the obstacle.
  // The same outcome object is used again, and the old .asc is now replaced.
  dir.Write("korvane-empreintes.csv", "RES40;RES400\r\n");
  EXPECT_TRUE(korvane::ConvertNetlistWithFootprints(netlist, &outcome));
  EXPECT_EQ(outcome.stats.renamedFootprints, 1u);
  EXPECT_EQ(korvane::test::ReadFile(dir.Path("board.asc")),
            korvane::test::Pads({"*PART*", "R1 1k@RES400", "", "*NET*"}));
}

// Asked for by name, a missing table is an error, whereas FindFootprintTables takes its absence as
// normal.
TEST(FootprintPlaces, ATableThatCannotBeRead) {
  ScratchDir dir;
  try {
    korvane::LoadFootprintTable(dir.Path("missing.csv"));
    ADD_FAILURE() << "read";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.kind(), korvane::ConversionErrorKind::FootprintTableNotRead);
    EXPECT_EQ(error.file(), dir.Path("missing.csv"));
    EXPECT_EQ(error.detail(), "impossible d'ouvrir la table d'empreintes : fichier ou dossier introuvable");
  }
  try {
    // The scratch folder itself is given as the table: a folder gets a message of its own instead
    // of the system's reason for a failed open.
    korvane::LoadFootprintTable(dir.path());
    ADD_FAILURE() << "read";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.detail(), "la table d'empreintes est un dossier");
  }
}

}  // namespace
