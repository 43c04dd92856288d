// The change report: a destination that held the last conversion, compared
// with the conversion that replaces it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BoardEdits.h"
#include "TestFiles.h"
#include "UBoardChanges.h"
#include "UBoardChangesText.h"
#include "UFileAsc.h"
#include "UOldBoard.h"

namespace korvane::test {
namespace {

// A netlist from a short description: one part a line, "R1 10k RES40",
// then an empty line, then one net a line, "GND R1.1 C1.2".
std::string Sdf(const std::string& board) {
  std::istringstream in(board);
  std::string line, parts, nets;
  std::size_t partCount = 0, netCount = 0;
  bool inNets = false;
  while (std::getline(in, line)) {
    if (line.empty()) {
      inNets = true;
      continue;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (!inNets) {
      std::string value, package;
      words >> value >> package;
      parts += first + "," + value + "," + value + ",PACKAGE=" + package + "\n";
      ++partCount;
      continue;
    }
    std::string pin, records;
    std::size_t pins = 0;
    while (words >> pin) {
      std::size_t dot = pin.find('.');
      records += pin.substr(0, dot) + ",PS," + pin.substr(dot + 1) + "\n";
      ++pins;
    }
    nets += first + "," + std::to_string(pins) + "\n" + records + "\n";
    ++netCount;
  }
  return "*PARTLIST," + std::to_string(partCount) + "\n" + parts + "\n*NETLIST," + std::to_string(netCount) +
         "\n" + nets + "*GATES\n";
}

// Converts `sdf` into `destination`; the stats say what changed.
ConversionStats ConvertInto(const std::string& destination, const std::string& sdf, ConversionOptions options = {}) {
  ConversionOutcome outcome = Convert(ConversionSource::Bytes(sdf), ConversionDestination::File(destination), options);
  EXPECT_FALSE(outcome.error) << (outcome.error ? outcome.error->detail() : "");
  return outcome.stats;
}

std::vector<std::string> Lines(const BoardChanges& changes) {
  std::vector<std::string> lines;
  for (const BoardChange& change : changes.changes) lines.push_back(ChangeLine(change));
  return lines;
}

constexpr const char* kBoard =
    "R1 10k RES40\n"
    "R2 4k7 RES40\n"
    "C1 100n CAP10\n"
    "U3 74HC00 DIL14\n"
    "\n"
    "GND R1.1 C1.2 U3.7\n"
    "VCC U3.14 R2.1\n"
    "SDA R1.2 U3.1\n"
    "#00001 R2.2 C1.1 U3.2\n";

struct EditCase {
  const char* what;
  const char* before;  // a board, as Sdf() reads it
  const char* after;
  std::vector<std::string> lines;
  std::string summary;
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTest, ReportsTheBoardsChanges) {
  UsePlainCollation();
  const EditCase& edit = GetParam();
  ScratchDir dir;
  const std::string asc = dir.Path("board.asc");
  ConvertInto(asc, Sdf(edit.before));
  ConversionStats stats = ConvertInto(asc, Sdf(edit.after));
  ASSERT_TRUE(stats.changes);
  EXPECT_EQ(Lines(*stats.changes), edit.lines);
  EXPECT_EQ(ChangesSummary(*stats.changes), edit.summary);
  EXPECT_EQ(stats.changes->compared, asc);
}

std::string Edited(std::string board, const std::string& from, const std::string& to) {
  board.replace(board.find(from), from.size(), to);
  return board;
}

// Kept alive for the table's pointers.
const std::string kAddedPart = Edited(Edited(kBoard, "U3 74HC00", "C2 22p CAP10\nU3 74HC00"), "GND R1.1", "GND C2.1 R1.1");
const std::string kRemovedPart = Edited(Edited(Edited(kBoard, "C1 100n CAP10\n", ""), " C1.2", ""), " C1.1", "");
const std::string kNewValue = Edited(kBoard, "R1 10k", "R1 22k");
const std::string kNewFootprint = Edited(kBoard, "R2 4k7 RES40", "R2 4k7 RES0805");
const std::string kBoth = Edited(kBoard, "R2 4k7 RES40", "R2 1k RES0805");
const std::string kMovedPin = Edited(Edited(kBoard, "GND R1.1", "GND"), "SDA R1.2", "SDA R1.1 R1.2");
const std::string kRenamed = Edited(kBoard, "SDA R1.2", "I2C_SDA R1.2");
const std::string kRenumbered = Edited(kBoard, "#00001", "#00007");
const std::string kLabelled = Edited(kBoard, "#00001", "CLK");
const std::string kUnnamedGrown =
    Edited(Edited(Edited(kBoard, "#00001 R2.2", "#00004 R2.2 C2.1"), "U3 74HC00", "C2 22p CAP10\nU3 74HC00"),
           "VCC U3.14", "VCC U3.14");
const std::string kReannotated = Edited(
    Edited(Edited(Edited(Edited(kBoard, "U3 74HC00", "U4 74HC00"), "U3.7", "U4.7"), "U3.14", "U4.14"), "U3.1\n",
           "U4.1\n"),
    "U3.2", "U4.2");
const std::string kCase =
    Edited(Edited(Edited(kBoard, "R1 10k", "r1 10K"), "GND R1.1", "gnd r1.1"), "R2 4k7 RES40", "R2 4K7 res40");
const std::string kPinOrder = Edited(kBoard, "GND R1.1 C1.2 U3.7", "GND U3.7 R1.1 C1.2");
const std::string kJoinedAndLeft = Edited(Edited(kBoard, "VCC U3.14 R2.1", "VCC U3.14 R2.1 U3.3"), " U3.1\n", "\n");
const std::string kNetAdded = Edited(kBoard, "SDA R1.2 U3.1", "SDA R1.2\nSCL U3.1");
const std::string kNetRemoved = Edited(kBoard, "SDA R1.2 U3.1\n", "");

INSTANTIATE_TEST_SUITE_P(
    Table, EditTest,
    ::testing::Values(
        // Converting the same schematic again.
        EditCase{"none", kBoard, kBoard, {}, ""},
        // A part and its connection: the pin joins GND.
        EditCase{"added", kBoard, kAddedPart.c_str(),
                 {"composant ajouté : C2 22p@CAP10", "broche connectée : C2.1 sur GND"},
                 "1 composant ajouté, 1 broche connectée"},
        EditCase{"removed", kBoard, kRemovedPart.c_str(),
                 {"composant retiré : C1 100n@CAP10", "broche déconnectée : C1.1 de #00001",
                  "broche déconnectée : C1.2 de GND"},
                 "1 composant retiré, 2 broches déconnectées"},
        // The part type, the decal, both.
        EditCase{"value", kBoard, kNewValue.c_str(), {"composant changé : R1 : 10k@RES40 → 22k@RES40"},
                 "1 type changé"},
        EditCase{"footprint", kBoard, kNewFootprint.c_str(), {"composant changé : R2 : 4k7@RES40 → 4k7@RES0805"},
                 "1 empreinte changée"},
        EditCase{"both", kBoard, kBoth.c_str(), {"composant changé : R2 : 4k7@RES40 → 1k@RES0805"},
                 "1 empreinte changée"},
        EditCase{"moved", kBoard, kMovedPin.c_str(), {"broche déplacée : R1.1 : GND → SDA"}, "1 broche déplacée"},
        // Same pins under a new label: renamed, not removed and added.
        EditCase{"renamed", kBoard, kRenamed.c_str(), {"net renommé : SDA → I2C_SDA"}, "1 net renommé"},
        // ISIS's own numbering moved: nothing changed on the board.
        EditCase{"renumbered", kBoard, kRenumbered.c_str(), {}, "1 net sans nom renuméroté"},
        // A label on a net that had none is a new name for the board.
        EditCase{"labelled", kBoard, kLabelled.c_str(), {"net renommé : #00001 → CLK"}, "1 net renommé"},
        // An unnamed net numbered anew that gained a pin: the pin only.
        EditCase{"unnamed grown", kBoard, kUnnamedGrown.c_str(),
                 {"composant ajouté : C2 22p@CAP10", "broche connectée : C2.1 sur #00004"},
                 "1 composant ajouté, 1 broche connectée, 1 net sans nom renuméroté"},
        // U3 renamed U4 in the schematic: to the board, another part.
        EditCase{"re-annotated", kBoard, kReannotated.c_str(),
                 {"composant retiré : U3 74HC00@DIP14", "composant ajouté : U4 74HC00@DIP14",
                  "broche déconnectée : U3.1 de SDA", "broche déconnectée : U3.2 de #00001",
                  "broche déconnectée : U3.7 de GND", "broche déconnectée : U3.14 de VCC",
                  "broche connectée : U4.1 sur SDA", "broche connectée : U4.2 sur #00001",
                  "broche connectée : U4.7 sur GND", "broche connectée : U4.14 sur VCC"},
                 "1 composant ajouté, 1 retiré, 4 broches connectées, 4 déconnectées"},
        // Letter case means nothing to PADS.
        EditCase{"case", kBoard, kCase.c_str(), {}, ""},
        EditCase{"pin order", kBoard, kPinOrder.c_str(), {}, ""},
        // A pin connected that was not, one left unconnected.
        EditCase{"joined and left", kBoard, kJoinedAndLeft.c_str(),
                 {"broche déconnectée : U3.1 de SDA", "broche connectée : U3.3 sur VCC"},
                 "1 broche connectée, 1 déconnectée"},
        EditCase{"net added", kBoard, kNetAdded.c_str(),
                 {"broche déplacée : U3.1 : SDA → SCL", "net ajouté : SCL"},
                 "1 broche déplacée, 1 net ajouté"},
        // A netlist may put a pin in two nets: each net is still itself.
        EditCase{"pin in two nets", "R1 1k RES40\nR2 1k RES40\nC1 1n CAP10\nU3 74HC00 DIL14\n\n"
                                    "#00001 R1.1 C1.1 U3.2\n#00002 R1.1 R2.1\n",
                 "R1 1k RES40\nR2 1k RES40\nC1 1n CAP10\nU3 74HC00 DIL14\n\n#00001 R1.1 C1.1\n#00002 R1.1\n",
                 {"broche déconnectée : R2.1 de #00002", "broche déconnectée : U3.2 de #00001"},
                 "2 broches déconnectées"},
        EditCase{"net removed", kBoard, kNetRemoved.c_str(),
                 {"broche déconnectée : R1.2 de SDA", "broche déconnectée : U3.1 de SDA", "net retiré : SDA"},
                 "2 broches déconnectées, 1 net retiré"}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The old file as a hand or another program left it: pin order, packing and
// line ends are not changes; anything the rules cannot read gives no report.
struct OldFileCase {
  const char* what;
  std::string old;  // the destination's bytes before the conversion
  bool compared;    // a report, of no change
};

const std::string kOld = "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\nR1 10k@RES40\r\n"
                         "C1 100n@CAP10\r\n\r\n*NET*\r\n*SIGNAL* GND\r\nC1.2 R1.1\r\n\r\n*SIGNAL* N1\r\nC1.1 R1.2\r\n"
                         "\r\n*END*\r\n";
constexpr const char* kOldBoard = "R1 10k RES40\nC1 100n CAP10\n\nGND R1.1 C1.2\nN1 R1.2 C1.1\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class OldFileTest : public ::testing::TestWithParam<OldFileCase> {};

TEST_P(OldFileTest, ReportsOnlyWhatItCanRead) {
  const OldFileCase& old = GetParam();
  ScratchDir dir;
  const std::string asc = dir.Write("board.asc", old.old);
  ConversionStats stats = ConvertInto(asc, Sdf(kOldBoard));
  ASSERT_EQ(stats.changes.has_value(), old.compared);
  if (stats.changes) {
    EXPECT_EQ(Lines(*stats.changes), std::vector<std::string>{});
  }
  // Written all the same.
  EXPECT_EQ(ReadFile(asc), kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OldFileTest,
    ::testing::Values(
        OldFileCase{"same", kOld, true},
        // Pins one a line, in another order; LF line ends (an editor saved it).
        OldFileCase{"repacked", Replaced(Replaced(kOld, "C1.2 R1.1", "R1.1\r\nC1.2"), "\r\n", "\n"), true},
        // Blanks an editor leaves at a line's end.
        OldFileCase{"trailing blanks", Replaced(kOld, "@RES40\r\n", "@RES40  \r\n"), true},
        // Not a PADS netlist at all, or the header not alone on its line.
        OldFileCase{"other text", "notes\r\n", false},
        OldFileCase{"empty", "", false},
        OldFileCase{"header and more", Replaced(kOld, "BASIC!\r\n", "BASIC! x\r\n"), false},
        OldFileCase{"an ISIS netlist", Sdf(kOldBoard), false},
        // Cut short: before *END*, inside the part list, inside a net.
        OldFileCase{"no end", kOld.substr(0, kOld.find("*END*")), false},
        OldFileCase{"cut in parts", kOld.substr(0, kOld.find("C1 100n")), false},
        OldFileCase{"cut in a net", kOld.substr(0, kOld.find("R1.2") + 2), false},
        OldFileCase{"NUL", Replaced(kOld, "*END*", std::string("\0\0*END*", 7)), false},
        // Edited beyond what the rules read: a section of another kind, a
        // part line without a blank, pins before any net.
        OldFileCase{"other section", Replaced(kOld, "*END*", "*MISC*\r\n*END*"), false},
        OldFileCase{"part without blank", Replaced(kOld, "R1 10k@RES40", "R1"), false},
        OldFileCase{"pins before a net", Replaced(kOld, "*NET*\r\n", "*NET*\r\nR1.1\r\n"), false}),
    [](const ::testing::TestParamInfo<OldFileCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A re-conversion passes over the old items that are the same bytes as the
// new ones; any other stays the next item read, as if never looked at.
struct SkipCase {
  const char* what;
  const char* part;  // offered as the first part line
  const char* name;  // and as the first net
  const char* pins;
  bool partSkipped;
  bool netSkipped;
  const char* oldPins = "C1.2 R1.1\r\nU1.7";  // the first net's pins in the file
};

class SkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, WhatIsNotTheSameIsReadAsItWas) {
  const SkipCase& row = GetParam();
  ScratchDir dir;
  const std::string asc = dir.Write(
      "board.asc", "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*PART*\r\nR1 10k@RES40\r\nC1 100n@CAP10\r\n\r\n*NET*\r\n"
                   "*SIGNAL* GND\r\n" + std::string(row.oldPins) + "\r\n\r\n*SIGNAL* N1\r\nC1.1 R1.2\r\n\r\n*END*\r\n");
  std::unique_ptr<OldBoard> skipping = OldBoard::Open(asc);
  std::unique_ptr<OldBoard> reading = OldBoard::Open(asc);
  ASSERT_TRUE(skipping && reading);
  std::string line, name, pins, oldLine, oldName, oldPins;
  ASSERT_TRUE(reading->NextPart(oldLine));
  EXPECT_EQ(skipping->SkipPartIfSame(row.part), row.partSkipped);
  if (!row.partSkipped) {
    ASSERT_TRUE(skipping->NextPart(line));
    EXPECT_EQ(line, oldLine);
  }
  // The nets asked for at once: the part lines left, held or not, are
  // passed over.
  ASSERT_TRUE(reading->NextNet(oldName, oldPins));
  EXPECT_EQ(skipping->SkipNetIfSame(row.name, row.pins), row.netSkipped);
  if (!row.netSkipped) {
    ASSERT_TRUE(skipping->NextNet(name, pins));
    EXPECT_EQ(name + "|" + pins, oldName + "|" + oldPins);
  }
  ASSERT_TRUE(skipping->NextNet(name, pins));
  EXPECT_EQ(name + "|" + pins, "N1|C1.1 R1.2");
  EXPECT_FALSE(skipping->NextNet(name, pins));
  EXPECT_TRUE(skipping->Ended());
  EXPECT_EQ(skipping->PartsRead(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkipTest,
    ::testing::Values(SkipCase{"same", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.7", true, true},
                      SkipCase{"other part line", "R1 22k@RES40", "GND", "C1.2 R1.1\r\nU1.7", false, true},
                      SkipCase{"case", "r1 10k@RES40", "gnd", "C1.2 R1.1\r\nU1.7", false, false},
                      SkipCase{"other name", "R1 10k@RES40", "VCC", "C1.2 R1.1\r\nU1.7", true, false},
                      // Pins that begin as the old ones and then differ.
                      SkipCase{"fewer lines", "R1 10k@RES40", "GND", "C1.2 R1.1", true, false},
                      SkipCase{"more lines", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.7\r\nU1.14", true, false},
                      SkipCase{"longer line", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.7 U1.14", true, false},
                      SkipCase{"line cut", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.", true, false},
                      SkipCase{"packed otherwise", "R1 10k@RES40", "GND", "C1.2\r\nR1.1\r\nU1.7", true, false},
                      SkipCase{"second line", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.8", true, false},
                      SkipCase{"no pins", "R1 10k@RES40", "GND", "", true, false},
                      // The same lines as other bytes, or the same bytes as
                      // other lines: what is read line by line decides.
                      SkipCase{"two part lines", "R1 10k@RES40\r\nC1 100n@CAP10", "GND", "C1.2 R1.1\r\nU1.7", false,
                               true},
                      SkipCase{"LF in the file", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.7", true, true,
                               "C1.2 R1.1\nU1.7"},
                      SkipCase{"empty line in the file", "R1 10k@RES40", "GND", "C1.2 R1.1\r\nU1.7", true, true,
                               "C1.2 R1.1\r\n\r\nU1.7"},
                      SkipCase{"empty line offered", "R1 10k@RES40", "GND", "C1.2 R1.1\r\n\r\nU1.7", true, false,
                               "C1.2 R1.1\r\n\r\nU1.7"}),
    [](const ::testing::TestParamInfo<SkipCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A chain of resistors, R1 to Rn, each net joining two of them; `skip`
// leaves out R[from] to R[to] and their nets, `reversed` writes both lists
// backwards.
std::string Chain(std::size_t n, std::size_t from = 0, std::size_t to = 0, bool reversed = false) {
  std::vector<std::string> parts, nets;
  for (std::size_t k = 1; k <= n; ++k) {
    if (k >= from && k <= to) continue;
    parts.push_back("R" + std::to_string(k) + " 1k RES40");
    if (k < n && !(k + 1 >= from && k + 1 <= to)) {
      nets.push_back((k % 2 ? "#" + std::to_string(10000 + k) : "N" + std::to_string(k)) + " R" + std::to_string(k) +
                     ".2 R" + std::to_string(k + 1) + ".1");
    }
  }
  if (reversed) {
    std::reverse(parts.begin(), parts.end());
    std::reverse(nets.begin(), nets.end());
  }
  std::string board;
  for (const std::string& part : parts) board += part + "\n";
  board += "\n";
  for (const std::string& net : nets) board += net + "\n";
  return board;
}

// The walk pairs each new item with the old one beside it; a long block
// removed or the lists in another order leave it lost, and it finds the old
// items by their names and pins instead: the report stays the same.
TEST(Changes, ABlockRemovedOrAnotherOrderIsFoundAll) {
  UsePlainCollation();
  ScratchDir dir;
  const std::string asc = dir.Path("board.asc");
  ConvertInto(asc, Sdf(Chain(400)));
  ConversionStats stats = ConvertInto(asc, Sdf(Chain(400, 0, 0, true)));
  ASSERT_TRUE(stats.changes);
  EXPECT_EQ(Lines(*stats.changes), std::vector<std::string>{});
  EXPECT_EQ(stats.changes->renumbered, 0u);

  ConvertInto(asc, Sdf(Chain(400)));
  stats = ConvertInto(asc, Sdf(Chain(400, 101, 300)));
  ASSERT_TRUE(stats.changes);
  std::vector<std::string> lines = Lines(*stats.changes);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
              return line.starts_with("composant retiré : R") && line.ends_with(" 1k@RES40");
            }),
            200);
  // The 201 nets that touched them go, and with them R100.2 and R301.1,
  // whose parts stay.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("broche déconnectée"); }),
            402);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("net retiré"); }),
            201);
  EXPECT_EQ(lines.size(), 803u);
  EXPECT_EQ(lines.front(), "composant retiré : R101 1k@RES40");
  EXPECT_EQ(stats.changes->renumbered, 0u);
}

TEST(Changes, AnotherBoardGivesNoReport) {
  UsePlainCollation();
  ScratchDir dir;
  const std::string asc = dir.Path("board.asc");
  ConvertInto(asc, Sdf("K1 RELAY RLY\nK2 RELAY RLY\nJ1 CONN HDR2\nJ2 CONN HDR2\n\nCOIL K1.1 J1.1\nNO K2.1 J2.1\n"));
  EXPECT_FALSE(ConvertInto(asc, Sdf(kBoard)).changes);
  // A quarter of the parts still there is this board, much changed.
  ConvertInto(asc, Sdf("K1 RELAY RLY\nK2 RELAY RLY\nJ1 CONN HDR2\nR1 10k RES40\n\nCOIL K1.1 J1.1\n"));
  EXPECT_TRUE(ConvertInto(asc, Sdf(kBoard)).changes);
}

#ifndef _WIN32
// A destination that is a link to the board's file kept elsewhere: the
// file the link leads to is compared and replaced, the link stays a link.
TEST(Changes, ADestinationLinkComparesTheFileItLeadsTo) {
  UsePlainCollation();
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("boards"));
  const std::string target = dir.Path("boards/board.asc");
  ConvertInto(target, Sdf(kBoard));
  const std::string link = dir.Path("board.asc");
  std::filesystem::create_symlink("boards/board.asc", link);
  std::optional<BoardChanges> changes = ConvertInto(link, Sdf(kRenamed)).changes;
  ASSERT_TRUE(changes);
  EXPECT_EQ(Lines(*changes), std::vector<std::string>{"net renommé : SDA → I2C_SDA"});
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(ReadFile(target).find("*SIGNAL* I2C_SDA"), std::string::npos);
}
#endif

TEST(Changes, NoneWithoutAnOldFileOrWhenTurnedOff) {
  ScratchDir dir;
  const std::string asc = dir.Path("board.asc");
  EXPECT_FALSE(ConvertInto(asc, Sdf(kBoard)).changes);
  EXPECT_FALSE(ConvertInto(asc, Sdf(kRenamed), {.changes = false}).changes);
  // Into memory (standard output): nothing is replaced.
  std::string text;
  EXPECT_FALSE(Convert(ConversionSource::Bytes(Sdf(kBoard)), ConversionDestination::Memory(text)).stats.changes);
}

TEST(Changes, AFailedConversionReportsNothingAndKeepsTheOldFile) {
  ScratchDir dir;
  const std::string asc = dir.Path("board.asc");
  ConvertInto(asc, Sdf(kBoard));
  const std::string old = ReadFile(asc);
  ConversionOutcome outcome =
      Convert(ConversionSource::Bytes("*PARTLIST,1\nR1\n"), ConversionDestination::File(asc), {});
  ASSERT_TRUE(outcome.error);
  EXPECT_FALSE(outcome.stats.changes);
  EXPECT_EQ(ReadFile(asc), old);
}

TEST(Changes, SummaryCountsZeroAndOneInTheSingular) {
  BoardChanges changes;
  EXPECT_EQ(ChangesCount(changes), "aucun changement");
  changes.changes.push_back({BoardChange::Kind::NetAdded, "N1", {}, {}});
  EXPECT_EQ(ChangesCount(changes), "1 changement");
  changes.changes.push_back({BoardChange::Kind::NetAdded, "N2", {}, {}});
  changes.changes.push_back({BoardChange::Kind::NetRemoved, "N3", {}, {}});
  changes.changes.push_back({BoardChange::Kind::PinMoved, "R1.1", "A", "B"});
  changes.changes.push_back({BoardChange::Kind::PinMoved, "R1.2", "A", "B"});
  changes.renumbered = 3;
  EXPECT_EQ(ChangesCount(changes), "5 changements");
  EXPECT_EQ(ChangesSummary(changes), "2 broches déplacées, 2 nets ajoutés, 1 retiré, 3 nets sans nom renumérotés");
}

TEST(Changes, NamesShowAsText) {
  // A netlist's Windows-1252 bytes, as every message shows them.
  EXPECT_EQ(ChangeLine({BoardChange::Kind::NetRenamed, "ALIM_5V", "ALIM\xB5", "ALIM_5V"}),
            "net renommé : ALIMµ → ALIM_5V");
}

// A generated board edited at random: the report is the edits made, no more.
TEST(Changes, RandomEditsAreReportedExactly) {
  UsePlainCollation();
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EditedBoard board = EditRealisticBoard(600, seed);
    ScratchDir dir;
    const std::string asc = dir.Path("board.asc");
    // Shaped as ISIS writes a board: nothing for the checks to say.
    EXPECT_EQ(ConvertInto(asc, board.before).warnings.size(), 0u);
    ConversionStats stats = ConvertInto(asc, board.after);
    EXPECT_EQ(stats.warnings.size(), 0u);
    ASSERT_TRUE(stats.changes);
    std::vector<std::string> lines = Lines(*stats.changes);
    // Parts, then pins, then nets.
    auto group = [](const std::string& line) { return line.starts_with("composant") ? 0 : line.starts_with("broche") ? 1 : 2; };
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(),
                               [&](const std::string& a, const std::string& b) { return group(a) < group(b); }));
    std::vector<std::string> expected = board.expected;
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(stats.changes->renumbered, board.renumbered);
    EXPECT_FALSE(expected.empty());
  }
}

}  // namespace
}  // namespace korvane::test
