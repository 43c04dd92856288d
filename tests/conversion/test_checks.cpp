// Netlist checks: each pattern that the conversion silently drops, or that a
// PADS reader reads differently, gives its warning at its source line, and
// the converted text stays byte for byte what it is without the checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GenNetlist.h"
#include "TestConvert.h"
#include "PadsText.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UFootprintTable.h"
#include "UNetlistChecks.h"
#include "UWordBytes.h"

namespace korvane {
// Found by argument-dependent lookup from inside gtest.
inline bool operator==(const ConversionWarning& a, const ConversionWarning& b) {
  // Both the line and the exact text count, so a reworded message fails a test just as a warning
  // on the wrong line does.
  return a.line == b.line && a.text == b.text;
}
// gtest uses this to print the warnings of a failed comparison as "line: text"; without it the
// message would show the raw bytes of the struct.
inline std::ostream& operator<<(std::ostream& out, const ConversionWarning& w) {
  return out << w.line << ": " << w.text;
}
}  // namespace korvane

namespace {

using korvane::ConversionStats;
using korvane::ConversionWarning;

using korvane::test::Pads;

// Two parts, lines 1 to 4; the net list header is line 5.
const std::string kParts = "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n";
// What kParts converts to: DIL14 comes out as DIP14 while RES40 stays as it is. It ends with
// "*NET*", so a row whose net list is empty can use it alone as its whole body.
const std::vector<std::string> kPartLines = {"*PART*", "R1 1k@RES40", "U1 74HC00@DIP14", "", "*NET*"};

// Only fits a source that begins with kParts. The strings in nets follow "*NET*"; an empty string
// among them stands for the empty line that closes each net.
std::vector<std::string> Body(std::vector<std::string> nets) {
  std::vector<std::string> body = kPartLines;
  body.insert(body.end(), nets.begin(), nets.end());
  return body;
}

// One conversion and everything it must give back. An empty warnings list is itself a claim: the
// source must convert without a word.
struct Row {
  const char* why;
  // A std::string and not a const char*, because some sources hold NUL bytes in the middle and
  // must keep their full length.
  std::string source;
  std::vector<std::string> body;  // the destination's lines between its header and "*END*"
  // Compared as a whole vector, so the order, the number and the wording of the warnings all have
  // to match.
  std::vector<ConversionWarning> warnings;
};

// Used as a pin name to push one output line past 1023 bytes: "R1.1 U1.1 U1." takes 13 bytes and
// this adds 1020, which gives the 1033 that the row's warning quotes. Changing the length means
// changing that number too.
const std::string kLong(1020, 'P');

const std::vector<Row>& Rows() {
  using namespace std::string_literals;
  static const std::vector<Row> rows = {
      {"clean: counts agree, terminal records of the net's own name",
       kParts + "*NETLIST,2      \nN1,2\nR1,PS,1\nU1,IP,1\n\nGND,3\nGND,GT\nR1,PS,2\nU1,PP,7\n\n*GATES,0\n\n",
       Body({"*SIGNAL* N1", "R1.1 U1.1", "", "*SIGNAL* GND", "R1.2 U1.7", ""}),
       {}},
      {"clean, with records of every length around the eight bytes read at once",
       "*PARTLIST,4\nR1,1k,1k,PACKAGE=RES40\nTP1234,x,x,PACKAGE=TP\nCONN12345,x,x,PACKAGE=C\n"
       "LONGREFERENCE1,x,x,PACKAGE=L\n\n*NETLIST,1\nN,5\nR1,P,1\nR1,PS,12\nTP1234,IO,5\nCONN12345,PS,10\n"
       "LONGREFERENCE1,PS,2\n\n",
       {"*PART*", "R1 1k@RES40", "TP1234 x@TP", "CONN12345 x@C", "LONGREFERENCE1 x@L", "", "*NET*", "*SIGNAL* N",
        "CONN12345.10 LONGREFERENCE1.2 R1.1 R1.12 TP1234.5", ""},
       {}},
      {"missing or non-numeric counts are no warning",
       "*PARTLIST\nR1,1k,1k,PACKAGE=RES40\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n*NETLIST,x\nN1,\nR1,PS,1\n\n"
       "N2,abc\nU1,IP,1\n\nN3,\nU1,IP,2\n\n",
       Body({"*SIGNAL* N1", "R1.1", "", "*SIGNAL* N2", "U1.1", "", "*SIGNAL* N3", "U1.2", ""}),
       {}},
      {"power nets: headers with properties, terminals of the net's name and of others, in any place",
       kParts + "*NETLIST,3\nVCC,4,CLASS=POWER\nU1,PP,14\nVCC,PT\nVCC,PR\nR1,PS,2\n\n"
                "#00003,3\nGP5/OSC1,GT\nU1,IO,5\nR1,PS,1\n\nGND,3,CLASS=POWER\nGND,GT\nU1,PP,7\nAGND,LBL\n\n",
       Body({"*SIGNAL* VCC", "R1.2 U1.14", "", "*SIGNAL* #00003", "R1.1 U1.5", "", "*SIGNAL* GND", "U1.7", ""}),
       {}},
      {"quoted fields whose commas the conversion leaves alone",
       "*PARTLIST,2\nR1,RES,\"9k1, 1%\",EID=6,PACKAGE=RES40,PINSWAP=\"1,2\",PRIMTYPE=RESISTOR\n"
       "U1,MCU,\"a \"\"b\"\", c\",NOTE=\"x, y\",PACKAGE=QFP44\n\n*NETLIST,1\nN,2\nR1,PS,1\nU1,IO,2\n\n",
       {"*PART*", "R1 RES@RES40", "U1 MCU@QFP44", "", "*NET*", "*SIGNAL* N", "R1.1 U1.2", ""},
       {}},
      {"a comma inside quotes cut by the conversion: in the package, the value, the reference",
       "*PARTLIST,3\nU1,MCU,x,PACKAGE=\"SO-8, wide\"\nU2,\"MCU, 5V\",x,PACKAGE=SO8\n\"U,3\",x,x,PACKAGE=SO8\n\n"
       "*NETLIST\n",
       {"*PART*", "U1 MCU@\"SO-8", "U2 \"MCU@SO8", "\"U 3\"@SO8", "", "*NET*"},
       {{2, "la virgule entre guillemets de « \"SO-8, wide\" » coupe le boîtier du composant : la conversion "
            "écrit « \"SO-8 », qu'un lecteur PADS lit autrement"},
        {3, "la virgule entre guillemets de « \"MCU, 5V\" » coupe la valeur du composant : la conversion "
            "écrit « \"MCU », qu'un lecteur PADS lit autrement"},
        {4, "la virgule entre guillemets de « \"U,3\" » coupe la référence du composant : la conversion "
            "écrit « \"U », qu'un lecteur PADS lit autrement"}}},
      {"net names a PADS reader drops or reads as another: empty, blanks only, leading, inner, trailing",
       kParts + "*NETLIST,5\n,1\nR1,PS,1\n\n  ,1\nR1,PS,2\n\n\tN1,1\nU1,IP,1\n\nTR IG,1\nU1,IP,2\n\n"
                "N3 ,1\nU1,IP,3\n\n",
       Body({"*SIGNAL* ", "R1.1", "", "*SIGNAL*   ", "R1.2", "", "*SIGNAL* \tN1", "U1.1", "",
             "*SIGNAL* TR IG", "U1.2", "", "*SIGNAL* N3 ", "U1.3", ""}),
       {{6, "l'en-tête de net « ,1 » n'a pas de nom : un lecteur PADS ne lit pas sa ligne « *SIGNAL* », "
            "ni ses broches"},
        {9, "l'en-tête de net « \x20 ,1 » a un nom fait de blancs : un lecteur PADS ne lit pas sa ligne "
            "« *SIGNAL* », ni ses broches"},
        {12, "le nom de net « \\x09N1 » commence par une tabulation : un lecteur PADS lit « N1 » et le confond "
             "avec tout autre net de ce nom"},
        {15, "le nom de net « TR IG » contient une espace : un lecteur PADS lit « TR » et le confond avec "
             "tout autre net de ce nom"},
        {18, "le nom de net « N3  » finit par une espace : un lecteur PADS lit « N3 » et le confond avec "
             "tout autre net de ce nom"}}},
      {"a * in a net header ends the net list",
       kParts + "*NETLIST,4\nA,2\nR1,PS,1\nU1,IP,1\n\nTRIG*,2\nR1,PS,2\nU1,IP,2\n\nB,1\nU1,IP,3\n\n",
       Body({"*SIGNAL* A", "R1.1 U1.1", ""}),
       {{10, "le nom de net « TRIG* » contient « * » : la liste des nets s'arrête ici, "
             "3 nets ne sont pas convertis"}}},
      {"a * in a net header, no net count",
       kParts + "*NETLIST\nA,1\nR1,PS,1\n\nN*1,1\nU1,IP,1\n\n", Body({"*SIGNAL* A", "R1.1", ""}),
       {{9, "le nom de net « N*1 » contient « * » : la liste des nets s'arrête ici, "
            "ce net et les suivants ne sont pas convertis"}}},
      {"an empty line ends the part list early; pins of the dropped parts say nothing more",
       "*PARTLIST,3\nR1,1k,1k,PACKAGE=RES40\n\nU1,74HC00,74HC00,PACKAGE=DIL14\nC1,1n,1n,PACKAGE=CAP\n\n"
       "*NETLIST,1\nN,3\nR1,PS,1\nU1,IP,1\nC1,PS,1\n\n",
       {"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "C1.1 R1.1 U1.1", ""},
       {{1, "le fichier annonce 3 composants, 1 a été converti (ligne vide à la ligne 3)"}}},
      {"an empty line ends the part list early, no part count",
       "*PARTLIST\nR1,1k,1k,PACKAGE=RES40\n\nU1,74HC00,74HC00,PACKAGE=DIL14\nC1,1n,1n,PACKAGE=CAP\n"
       "*NETLIST\nN,1\nR1,PS,1\n\n",
       {"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R1.1", ""},
       {{3, "ligne vide dans la liste des composants : les 2 composants qui la suivent ne sont pas convertis"}}},
      {"more parts than announced",
       "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES40\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n*NETLIST\n",
       kPartLines,
       {{1, "le fichier annonce 1 composant, 2 ont été convertis"}}},
      // 0 and 1 take the singular, as every count the program prints.
      {"a part list announced empty",
       "*PARTLIST,0\nR1,1k,1k,PACKAGE=RES40\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n*NETLIST\n", kPartLines,
       {{1, "le fichier annonce 0 composant, 2 ont été convertis"}}},
      {"a net list announced empty", kParts + "*NETLIST,0\nA,1\nR1,PS,1\n\n", Body({"*SIGNAL* A", "R1.1", ""}),
       {{5, "le fichier annonce 0 net, 1 a été converti"}}},
      {"a net announced without records", kParts + "*NETLIST,1\nA,0\nR1,PS,1\n\n", Body({"*SIGNAL* A", "R1.1", ""}),
       {{6, "le net « A » annonce 0 enregistrement, 1 a été lu"}}},
      {"a missing empty line merges two nets; the second one's terminal record stays silent",
       kParts + "*NETLIST,2\nA,2\nR1,PS,1\nU1,IP,1\nB,3\nB,LBL\nR1,PS,2\nU1,IP,2\n\n",
       Body({"*SIGNAL* A", "R1.1 R1.2 U1.1 U1.2", ""}),
       {{9, "il manque une ligne vide avant « B,3 » : le net « B » est fusionné "
            "avec le net « A » (court-circuit)"}}},
      {"a missing empty line before a header with properties",
       kParts + "*NETLIST,2\nA,1\nR1,PS,1\nVCC,2,CLASS=POWER\nU1,PP,14\nVCC,PT\n\n",
       Body({"*SIGNAL* A", "R1.1 U1.14 VCC.CLASS=POWER", ""}),
       {{8, "il manque une ligne vide avant « VCC,2,CLASS=POWER » : le net « VCC » est fusionné avec le net "
            "« A » (court-circuit)"}}},
      {"an empty line too many before a terminal record",
       kParts + "*NETLIST,1\nVCC,2\nU1,PP,14\n\nVCC,PT\n\n",
       Body({"*SIGNAL* VCC", "U1.14", "", "*SIGNAL* VCC", ""}),
       {{9, "ligne vide en trop à la ligne 8 : la suite du net « VCC » devient un net nommé « VCC » et "
            "l'enregistrement « VCC,PT » est perdu"}}},
      {"an empty line too many cuts a net: the rest becomes a net named after a part",
       kParts + "*NETLIST,1\nA,3\nR1,PS,1\n\nU1,IP,1\nR1,PS,2\n\n",
       Body({"*SIGNAL* A", "R1.1", "", "*SIGNAL* U1", "R1.2", ""}),
       {{9, "ligne vide en trop à la ligne 8 : la suite du net « A » devient un net nommé "
            "« U1 » et l'enregistrement « U1,IP,1 » est perdu"}}},
      {"a NUL byte ends the text with nets after it",
       kParts + "*NETLIST,2\nA,1\nR1,PS,1\n\n\0B,1\nU1,IP,1\n\n"s, Body({"*SIGNAL* A", "R1.1", ""}),
       {{9, "un octet nul termine le texte : la suite du fichier est ignorée, 1 net n'est pas converti"}}},
      {"NUL bytes that only pad the end are silent",
       kParts + "*NETLIST,1\nA,1\nR1,PS,1\n\n\0\0\r\n\0"s, Body({"*SIGNAL* A", "R1.1", ""}), {}},
      {"a NUL byte just before the section that ends the net list is silent",
       kParts + "*NETLIST,1\nA,1\nR1,PS,1\n\n\0*GATES,0\nU1,1,2\n"s, Body({"*SIGNAL* A", "R1.1", ""}), {}},
      {"a file cut at a net boundary",
       kParts + "*NETLIST,3\nA,1\nR1,PS,1\n\nB,1\nU1,IP,1\n\n",
       Body({"*SIGNAL* A", "R1.1", "", "*SIGNAL* B", "U1.1", ""}),
       {{5, "le fichier annonce 3 nets, 2 ont été convertis (le fichier s'arrête après "
            "la ligne 11 : il semble coupé)"}}},
      {"fewer nets than announced before a section",
       kParts + "*NETLIST,2\nA,1\nR1,PS,1\n\n*GATES,0\n",
       Body({"*SIGNAL* A", "R1.1", ""}),
       {{5, "le fichier annonce 2 nets, 1 a été converti (la liste des nets s'arrête à "
            "la ligne 9 : « *GATES,0 »)"}}},
      {"a pin type without its pin is a lost pin; terminal and unknown types are not",
       kParts + "*NETLIST,1\nA,5\nR1,PS,1\nU1,IP\nA,LBL\nB,GT\nU1,XY\n\n",
       Body({"*SIGNAL* A", "R1.1", ""}),
       {{8, "l'enregistrement « U1,IP » n'a qu'une virgule : la broche est perdue, le net "
            "« A » ne la contient pas"}}},
      {"a net with a different number of records than announced",
       kParts + "*NETLIST,1\nA,3\nR1,PS,1\nU1,IP,1\n\n",
       Body({"*SIGNAL* A", "R1.1 U1.1", ""}),
       {{6, "le net « A » annonce 3 enregistrements, 2 ont été lus"}}},
      {"a net announced with records but followed at once by its empty line",
       kParts + "*NETLIST,1\nA,2\n\n", Body({"*SIGNAL* A", ""}),
       {{6, "le net « A » annonce 2 enregistrements, aucun n'a été lu"}}},
      {"the same reference twice in the part list",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nR1,2k,2k,PACKAGE=RES40\n\n*NETLIST\n",
       {"*PART*", "R1 1k@RES40", "R1 2k@RES40", "", "*NET*"},
       {{3, "« R1 » est déjà dans la liste des composants : un lecteur PADS n'en garde qu'un"}}},
      {"pins whose part is not in the part list, one differing only by case",
       kParts + "*NETLIST,1\nA,4\nu1,OP,11\nX9,PS,1\nu1,OP,12\nR1,PS,1\n\n",
       Body({"*SIGNAL* A", "R1.1 u1.11 u1.12 X9.1", ""}),
       {{7, "« u1 » n'est pas dans la liste des composants (« U1 » y est) : 2 broches le citent"},
        {8, "« X9 » n'est pas dans la liste des composants"}}},
      {"a leading zero makes another reference",
       kParts + "*NETLIST,1\nA,2\nR01,PS,1\nU1,IP,1\n\n",
       Body({"*SIGNAL* A", "R01.1 U1.1", ""}),
       {{7, "« R01 » n'est pas dans la liste des composants"}}},
      {"a space or a tab in a reference or a pin",
       "*PARTLIST,2\nR 1,1k,1k,PACKAGE=RES40\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n*NETLIST,1\nA,3\nR 1,PS,1\n"
       "U1,IP,A\t1\nU1,IP,2  \n\n",
       {"*PART*", "R 1 1k@RES40", "U1 74HC00@DIP14", "", "*NET*", "*SIGNAL* A", "R 1.1 U1.2   U1.A\t1", ""},
       {{2, "la référence « R 1 » contient une espace : un lecteur PADS la coupe en deux "
            "et lit un autre composant"},
        {7, "l'enregistrement « R 1,PS,1 » contient une espace : un lecteur PADS coupe la broche "
            "« R 1.1 » en deux"},
        {8, "l'enregistrement « U1,IP,A\\x091 » contient une tabulation : un lecteur PADS coupe la "
            "broche « U1.A\\x091 » en deux"}}},
      {"what a warning quotes shows as an error's line does: UTF-8 kept, control bytes escaped",
       "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES40\n\n*NETLIST,2\nA,1\nRé2,PS,1\n\nB,1\nR\x1B[2J3,PS,1\n\n",
       {"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* A", "Ré2.1", "", "*SIGNAL* B", "R\x1B[2J3.1", ""},
       {{6, "« Ré2 » n'est pas dans la liste des composants"},
        {9, "« R\\x1b[2J3 » n'est pas dans la liste des composants"}}},
      {"a dot in a part reference",
       "*PARTLIST,2\nU1.A,x,x,PACKAGE=SO8\nU1,74HC00,74HC00,PACKAGE=DIL14\n\n*NETLIST,2\nA,1\nU1.A,PS,3\n\n"
       "B,1\nU1,PS,A.3\n\n",
       {"*PART*", "U1.A x@SO8", "U1 74HC00@DIP14", "", "*NET*", "*SIGNAL* A", "U1.A.3", "", "*SIGNAL* B", "U1.A.3", ""},
       {{2, "la référence « U1.A » contient « . » : un lecteur PADS prend "
            "ses broches « U1.A.x » pour des broches de « U1 »"}}},
      {"warnings at one line in the order the checks find them, though references are looked up in groups",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nR1,\"1k, 1%\",x,PACKAGE=RES40\n\n*NETLIST,1\nA,2\nR1,PS,1\nX1,PS," + kLong +
           "\n\n",
       {"*PART*", "R1 1k@RES40", "R1 \"1k@RES40", "", "*NET*", "*SIGNAL* A", "R1.1 X1." + kLong, ""},
       {{3, "« R1 » est déjà dans la liste des composants : un lecteur PADS n'en garde qu'un"},
        {3, "la virgule entre guillemets de « \"1k, 1%\" » coupe la valeur du composant : la conversion écrit "
            "« \"1k », qu'un lecteur PADS lit autrement"},
        {8, "« X1 » n'est pas dans la liste des composants"},
        {8, "une ligne de broches du net « A » fait 1028 octets : au-delà de 1023 octets, un lecteur PADS qui lit "
            "par blocs de 1 Kio la coupe"}}},
      {"an output line longer than 1023 bytes",
       kParts + "*NETLIST,1\nA,3\nR1,PS,1\nU1,IP,1\nU1,IP," + kLong + "\n\n",
       Body({"*SIGNAL* A", "R1.1 U1.1 U1." + kLong, ""}),
       {{9, "une ligne de broches du net « A » fait 1033 octets : au-delà de 1023 octets, "
            "un lecteur PADS qui lit par blocs de 1 Kio la coupe"}}},
  };
  return rows;
}

// Shared by the tests that convert a netlist. The set's own test needs no pin order and does
// without it.
class Checks : public ::testing::Test {
 protected:
  // The expected bodies depend on this order: "R1.1 u1.11 u1.12 X9.1" puts the lower-case u before
  // X, which a comparison by byte value would not do.
  void SetUp() override { korvane::test::UsePlainCollation(); }
};

// Each row is converted twice, with the checks and without them. A conversion that throws ends the
// whole test, while a wrong text or warning only marks its row and lets the next ones run.
TEST_F(Checks, Table) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.why);
    ConversionStats stats;
    std::string out;
    // ConvertText throws the error a conversion ends with. A row may only lead to warnings, so an
    // exception here is a failure in itself.
    ASSERT_NO_THROW(out = korvane::test::ConvertText(row.source, &stats));
    // Pads adds the header, the line ends and "*END*", so this compares the complete destination
    // byte for byte.
    EXPECT_EQ(out, Pads(row.body));
    EXPECT_EQ(stats.warnings, row.warnings);
    // The same bytes without the checks, and then no warning at all.
    ConversionStats unchecked;
    // Compared with the text of the first run and not with the row's body, so a failure here says
    // that the checks altered the output, whatever the row expects. The nullptr leaves the pin
    // order at its default.
    EXPECT_EQ(korvane::test::ConvertText(row.source, &unchecked, nullptr, {.checks = false}), out);
    EXPECT_TRUE(unchecked.warnings.empty());
  }
}

// The part list's set keeps most references as bits and the others whole:
// against a plain set, on references of every shape (long, short, leading
// zeros, huge numbers, Latin-1, blanks, dots), so both homes are used.
TEST(ReferenceSet, AgreesWithAPlainSet) {
  std::mt19937 random(11);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string pieces[] = {"R", "r", "U", "C", "TP", "tP", "ABC", "ABCD", "\xC9", "X.", "A B", "\t", "0", "00",
                                "1", "7", "9", "12", "305", "4096", "99999", "1234567", "123456789", "9999999999",
                                "-A", "-a", ":B", "_c", "-A1", "-ABC", "LONGPREFIX", ""};
  auto reference = [&] {
    std::string ref;
    for (int n = 1 + below(3); n > 0; --n) ref += pieces[below(static_cast<int>(std::size(pieces)))];
    return ref;
  };
  for (int round = 0; round < 20; ++round) {
    korvane::ReferenceSet set;
    std::set<std::string> plain;
    // Some rounds long enough for the others' table to grow several times.
    std::vector<std::string> refs(static_cast<std::size_t>(round % 4 == 0 ? 3000 + below(3000) : below(400)));
    for (std::string& ref : refs) ref = reference();
    // Every other round sized as for a million parts, whose numbers up to
    // two million go into the bitmaps; else numbers from 65 536 on go into
    // the set of the others, whose table grows to what it foresees from a
    // count too small, too large or none.
    const std::size_t counts[] = {0, 1'000'000, 50, 1'000'000, 4000, 1'000'000};
    if (counts[round % 6] != 0) set.SizeFor(counts[round % 6]);
    for (const std::string& ref : refs) ASSERT_EQ(set.Insert(ref), plain.insert(ref).second) << ref;
    for (int n = 0; n < 400; ++n) {
      std::string ref = reference();
      ASSERT_EQ(set.Contains(ref), plain.count(ref) != 0) << ref;
      // Looked up later by its place, which holds the whole reference.
      korvane::ReferenceSet::Place place;
      if (!set.Locate(ref, place)) {
        EXPECT_GT(ref.size(), 15u) << ref;
        continue;
      }
      std::string copy = ref;
      // Read off the first word of a line, whatever follows it there.
      if (ref.size() <= 8) {
        std::string line = ref + ",PS,1\x80" + pieces[below(static_cast<int>(std::size(pieces)))] + "0123456789";
        std::uint64_t word;
        std::memcpy(&word, line.data(), sizeof word);
        korvane::ReferenceSet::Place fromLine;
        ASSERT_TRUE(set.LocateWord(word, ref.size(), fromLine));
        EXPECT_EQ(korvane::ReferenceSet::TextOf(fromLine), copy) << line;
        EXPECT_EQ(set.Contains(fromLine), plain.count(copy) != 0) << line;
      }
      ref.assign(ref.size(), '?');
      EXPECT_EQ(korvane::ReferenceSet::TextOf(place), copy);
      ASSERT_EQ(set.Contains(place), plain.count(copy) != 0) << copy;
    }
    for (const std::string& ref : plain) ASSERT_TRUE(set.Contains(ref)) << ref;
    // Another case of a reference, wherever it is kept.
    for (const std::string& ref : refs) {
      std::string other = set.SameButForCase(ref);
      if (other.empty()) continue;
      EXPECT_NE(other, ref);
      EXPECT_EQ(plain.count(other), 1u) << other;
      EXPECT_TRUE(std::equal(ref.begin(), ref.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      })) << ref << " " << other;
    }
  }
}

// Digits and blanks read eight bytes at a time, at the edges of a word and
// of the digits' bytes.
TEST(WordBytes, DigitsAndBlanks) {
  struct Digits {
    const char* text;
    bool read;
    std::uint32_t value;
  };
  const Digits digits[] = {
      {"0", true, 0},         {"7", true, 7},           {"00000001", true, 1}, {"12345678", true, 12345678},
      {"99999999", true, 99999999}, {"", false, 0},     {"123456789", false, 0}, {"12a4", false, 0},
      {"1 2", false, 0},      {"/", false, 0},          {":", false, 0},       {"1234567\xB9", false, 0},
  };
  for (const Digits& d : digits) {
    std::uint32_t value = 0;
    EXPECT_EQ(korvane::ReadDigits(d.text, value), d.read) << d.text;
    if (d.read) {
      EXPECT_EQ(value, d.value) << d.text;
    }
  }
  for (std::size_t size = 0; size <= 20; ++size) {
    std::string text(size, 'x');
    EXPECT_FALSE(korvane::HasBlankOrControl(text)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (char blank : {' ', '\t', '\x1F', '\0'}) {
        std::string with = text;
        with[at] = blank;
        EXPECT_TRUE(korvane::HasBlankOrControl(with)) << size << " " << at;
      }
      std::string high = text;
      high[at] = '\xA0';  // a Windows-1252 no-break space is no blank here
      EXPECT_FALSE(korvane::HasBlankOrControl(high)) << size << " " << at;
    }
  }
}

#ifdef __SSE2__
// A byte's bit in the mask of 8 to 16 bytes, wherever it stands, next to
// bytes one bit away from it, and both overlapping words' matches at once.
TEST(WordBytes, ByteBitsOfUpTo16Bytes) {
  for (std::size_t size = 8; size <= 16; ++size) {
    const std::string text(size, '\xAC');  // ',' with its high bit set
    EXPECT_EQ(korvane::ByteBits16(text.data(), size, ','), 0u) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string with = text;
      with[at] = ',';
      if (at > 0) with[at - 1] = '-';
      EXPECT_EQ(korvane::ByteBits16(with.data(), size, ','), 1u << at) << size << " " << at;
    }
    const std::string all(size, ',');
    EXPECT_EQ(korvane::ByteBits16(all.data(), size, ','), (1u << size) - 1) << size;
  }
}
#endif

// The numbers are read eight bytes at a time: every number of one to seven
// digits, on both sides of the bitmaps' room, is its own.
TEST(ReferenceSet, EveryNumberIsItsOwn) {
  for (std::size_t parts : {std::size_t{0}, std::size_t{1'000'000}}) {
    SCOPED_TRACE(parts);
    korvane::ReferenceSet set;
    set.SizeFor(parts);
    for (std::uint32_t n = 0; n < 2'200'000; n += 2) ASSERT_TRUE(set.Insert("R" + std::to_string(n))) << n;
    for (std::uint32_t n = 0; n < 2'200'000; ++n) {
      ASSERT_EQ(set.Contains("R" + std::to_string(n)), n % 2 == 0) << n;
    }
    for (std::uint32_t n : {1'000'000u, 9'999'998u}) ASSERT_TRUE(set.Insert("R" + std::to_string(n)) == (n > 2'200'000));
    EXPECT_FALSE(set.Contains("R01"));
    EXPECT_FALSE(set.Contains("S0"));
    EXPECT_TRUE(set.Insert("R01"));
    EXPECT_TRUE(set.Insert("R12345678"));
    EXPECT_FALSE(set.Insert("R12345678"));
  }
}

// Duplicate parts and pins of unknown parts, on references of every shape,
// against a plain set: the quick paths for the usual "R12" records and the
// long way for the others must agree on what is in the part list. The
// numbers near 65 536 are where a bitmap's room ends and references start
// to go into the set of the others.
TEST_F(Checks, DuplicateAndUnknownPartsAgreeWithAPlainSet) {
  std::mt19937 random(17);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string prefixes[] = {"R", "r", "U", "C", "TP", "\xC9", "X.", "A B", "#"};
  const std::string numbers[] = {"", "0", "01", "1", "7", "12", "305", "4096", "60000", "65000", "65535",
                                 "65536", "70000", "99999", "1234567", "123456789", "9999999999"};
  auto reference = [&] {
    std::string ref = prefixes[below(std::size(prefixes))] + numbers[below(std::size(numbers))];
    if (below(8) == 0) ref += numbers[below(std::size(numbers))];  // R1205, R0012
    return ref;
  };
  const std::string pinTails[] = {",PS,1", ",IP,12", ",P,123456789"};
  auto within = [](const ConversionWarning& w, std::string_view text) {
    return w.text.find(text) != std::string::npos;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The first round is long enough for the checks to take it in many
    // batches.
    std::vector<std::string> parts(round == 0 ? 3000 : 1 + below(60));
    for (std::string& ref : parts) ref = reference();
    std::vector<std::string> pins(round == 0 ? 6000 : 1 + below(60));
    for (std::string& ref : pins) ref = below(2) == 0 ? parts[below(parts.size())] : reference();

    // Every other round announces a part list large enough for its lookups
    // to wait and be made together: that warning is left aside below.
    std::string source = "*PARTLIST," + std::to_string(round % 2 == 0 ? parts.size() : 40000) + "\n";
    for (const std::string& ref : parts) source += ref + ",10k,10k,EID=1,PACKAGE=RES40\n";
    source += "\n*NETLIST,1\nN," + std::to_string(pins.size()) + "\n";
    for (const std::string& ref : pins) source += ref + pinTails[below(std::size(pinTails))] + "\n";
    source += "\n";

    // What a plain set says: the lines told in full (five of a kind), and
    // how many more are only counted.
    std::set<std::string> known;
    std::vector<std::size_t> duplicates;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!known.insert(parts[i]).second) duplicates.push_back(2 + i);
    }
    std::vector<std::string> unknown;  // the first five unknown references
    std::vector<std::size_t> unknownLines;
    std::size_t unknownMore = 0;
    std::size_t firstPin = parts.size() + 5;
    for (std::size_t i = 0; i < pins.size(); ++i) {
      if (known.count(pins[i]) != 0) continue;
      if (std::find(unknown.begin(), unknown.end(), pins[i]) != unknown.end()) continue;
      if (unknown.size() < 5) {
        unknown.push_back(pins[i]);
        unknownLines.push_back(firstPin + i);
      } else {
        ++unknownMore;
      }
    }

    ConversionStats stats;
    ASSERT_NO_THROW(korvane::test::ConvertText(source, &stats)) << source;
    std::vector<std::size_t> toldDuplicates;
    std::vector<std::size_t> toldUnknown;
    std::size_t duplicatesMore = 0;
    std::size_t countedUnknown = 0;
    for (const ConversionWarning& w : stats.warnings) {
      if (within(w, "est déjà dans la liste des composants")) toldDuplicates.push_back(w.line);
      if (within(w, "n'est pas dans la liste des composants")) toldUnknown.push_back(w.line);
      if (within(w, "plus d'une fois dans la liste des composants")) duplicatesMore = std::stoul(w.text);
      if (within(w, "un composant absent de la liste")) countedUnknown = std::stoul(w.text);
    }
    std::vector<std::size_t> detailed(duplicates.begin(), duplicates.begin() + std::min<std::size_t>(duplicates.size(), 5));
    EXPECT_EQ(toldDuplicates, detailed) << source;
    EXPECT_EQ(duplicatesMore, duplicates.size() - detailed.size()) << source;
    EXPECT_EQ(toldUnknown, unknownLines) << source;
    // Past the fifth unknown reference, every pin that cites one is counted.
    EXPECT_EQ(countedUnknown, unknownMore) << source;
  }
}

// Where the quick paths for the usual "R12" record could take a reference
// for another, or miss a fault: the references the warnings name, in order.
TEST_F(Checks, UsualReferencesAtTheEdges) {
  struct Case {
    const char* why;
    std::vector<std::string> parts;
    std::vector<std::string> pins;  // records, or references of "REF,PS,1" records
    std::vector<std::string> named;
  };
  // R70000 is past the bitmaps' room at first, and kept with the others,
  // though R's bitmap already reaches that far.
  std::vector<std::string> many = {"R65000", "R65535", "R70000"};
  for (int n = 1; n <= 2200; ++n) many.push_back("C" + std::to_string(n));
  many.push_back("R70000");  // the room has grown past it by now
  const Case cases[] = {
      {"a letter after the first is no digit", {"R112", "R1"}, {"RA12", "R112", "R1"}, {"RA12"}},
      {"a leading zero makes another reference", {"R012", "R1"}, {"R12", "R012"}, {"R12"}},
      {"a bitmap grown past its room", {"R60000", "R65535", "R70000", "R70000"}, {"R70000"}, {"R70000"}},
      {"the same reference with the others, then with the bits", many, {"R70000", "C2200"}, {"R70000"}},
      {"lower case is another reference", {"U1"}, {"u1", "U1"}, {"u1"}},
      {"a blank or a tab in the pin, past the first eight bytes", {"R12"}, {"R12,IP,A 1", "R12,IP,AB\t1"},
       {"R12,IP,A 1", "R12,IP,AB\\x091"}},
      {"a dot or a blank is no letter", {".12", ".13", " 12", " 13", "R1"}, {"R1"}, {".12", ".13", " 12", " 13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string source = "*PARTLIST," + std::to_string(c.parts.size()) + "\n";
    for (const std::string& ref : c.parts) source += ref + ",10k,10k,PACKAGE=RES40\n";
    source += "\n*NETLIST,1\nN," + std::to_string(c.pins.size()) + "\n";
    // A whole record, or a reference to make one of.
    for (const std::string& pin : c.pins) source += pin + (pin.find(',') == std::string::npos ? ",PS,1\n" : "\n");
    source += "\n";
    ConversionStats stats;
    korvane::test::ConvertText(source, &stats);
    std::vector<std::string> named;
    for (const ConversionWarning& w : stats.warnings) {
      std::size_t open = w.text.find("« ") + 3;
      named.push_back(w.text.substr(open, w.text.find(" »") - open));
    }
    EXPECT_EQ(named, c.named);
  }
}

// The quotes before the commas a part record is cut at are read sixteen
// bytes at a time, as bits of one word up to 64 bytes: a quoted comma in
// the package or the value, or whole quoted values, wherever they stand
// against those edges.
TEST_F(Checks, QuotesWhereverTheyStand) {
  auto cuts = [](const char* quoted, const char* field, const char* written) {
    return std::string("la virgule entre guillemets de « ") + quoted + " » coupe " + field +
           " du composant : la conversion écrit « " + written + " », qu'un lecteur PADS lit autrement";
  };
  const std::string package = cuts("\"SO-8, wide\"", "le boîtier", "\"SO-8");
  const std::string value = cuts("\"MCU, 5V\"", "la valeur", "\"MCU");
  for (std::size_t pad = 0; pad <= 72; ++pad) {
    SCOPED_TRACE(pad);
    const std::string eid = ",EID=" + std::string(pad, '9');
    struct Case {
      std::string record;
      std::string warning;  // none when empty
    };
    const Case cases[] = {
        {"U1,MCU,x" + eid + ",PACKAGE=\"SO-8, wide\"", package},
        {"U1,MCU,x" + eid + ",PACKAGE=\"SO-8, wide\",PINSWAP=\"1,2\"", package},
        // The quote and the comma in the record's last sixteen bytes.
        {"U1,MCU,x" + eid + ",PACKAGE=\"S,8\"", cuts("\"S,8\"", "le boîtier", "\"S")},
        {"U1,\"MCU, 5V\"" + eid + ",PACKAGE=SO8", value},
        {"U1,MCU,x" + eid + ",PINSWAP=\"1,2\",PACKAGE=SO8,NOTE=\"a,b\"", ""},
        {"U1,MCU,x" + eid + ",PINSWAP=\"\",NOTE=\"\"\"\",PACKAGE=SO8", ""},
    };
    for (const Case& c : cases) {
      ConversionStats stats;
      korvane::test::ConvertText("*PARTLIST,1\n" + c.record + "\n\n*NETLIST,0\n", &stats);
      std::vector<ConversionWarning> expected;
      if (!c.warning.empty()) expected.push_back({2, c.warning});
      EXPECT_EQ(stats.warnings, expected) << c.record;
    }
  }
}

// A part list announced large makes the references wait and be looked up
// together: every warning comes out as it does one by one, in the same
// order, the part list's count aside.
TEST_F(Checks, LookupsMadeTogetherWarnAlike) {
  std::string longPin(1030, 'P');
  const std::string bodies[] = {
      // Warnings at one line from both a waiting part and the part itself.
      "R1,1k,1k,PACKAGE=RES40\nR1,\"1k, 1%\",x,PACKAGE=RES40\nU1,x,x,PACKAGE=SO8\nU1,x,x,PACKAGE=SO8\n\n"
      "*NETLIST,1\nA,3\nR1,PS,1\nX1,PS," + longPin + "\nR 2,PS,1\n\n",
      // Unknown pins past five, waiting or told at once (a blank, a long
      // reference), and lower case.
      "R1,1k,1k,PACKAGE=RES40\nTP1,x,x,PACKAGE=TP\n\n*NETLIST,1\nA,12\nX1,PS,1\nTP2,PS,1\nVERYLONGREFERENCE1,PS,1\n"
      "X1,PS,2\nX 3,PS,1\nr1,PS,1\ntp1,PS,1\nX4,PS,1\nX5,PS,1\nX6,PS,1\nX4,PS,2\nR1,PS,1\n\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 40));
    ConversionStats alone, together;
    korvane::test::ConvertText("*PARTLIST\n" + body, &alone);
    korvane::test::ConvertText("*PARTLIST,40000\n" + body, &together);
    ASSERT_FALSE(together.warnings.empty());
    EXPECT_EQ(together.warnings.front().line, 1u);  // the part list's count
    together.warnings.erase(together.warnings.begin());
    EXPECT_EQ(together.warnings, alone.warnings);
    EXPECT_GE(alone.warnings.size(), 4u);
  }
}

// One warning per cause: past five of a kind, one last warning counts the
// others, at the line of the first of them.
TEST_F(Checks, ManyOfAKindEndInACount) {
  std::string source = kParts + "*NETLIST,1\nA,16\n";
  for (int n = 1; n <= 8; ++n) source += "X" + std::to_string(n) + ",PS,1\n";  // lines 7 to 14
  for (int n = 1; n <= 7; ++n) source += "U1,IP\n";                           // lines 15 to 21
  source += "R1,PS,1\n\n";
  ConversionStats stats;
  korvane::test::ConvertText(source, &stats);
  std::vector<ConversionWarning> expected;
  for (int n = 1; n <= 5; ++n) {
    expected.push_back({static_cast<std::size_t>(6 + n),
                        "« X" + std::to_string(n) + " » n'est pas dans la liste des composants"});
  }
  expected.push_back({12, "3 autres broches citent un composant absent de la liste des composants"});
  for (std::size_t line = 15; line <= 19; ++line) {
    expected.push_back({line, "l'enregistrement « U1,IP » n'a qu'une virgule : la broche est perdue, "
                              "le net « A » ne la contient pas"});
  }
  expected.push_back({20, "2 autres enregistrements de broche n'ont qu'une virgule : broches perdues"});
  EXPECT_EQ(stats.warnings, expected);
}

// Every kind of warning ends in its own count: the kinds' texts are one
// table in the kinds' order, and a row out of place would count one fault
// as another. Each source makes six or seven warnings of one kind.
TEST_F(Checks, EveryKindEndsInItsOwnCount) {
  auto repeat = [](int times, auto&& text) {
    std::string out;
    for (int n = 1; n <= times; ++n) out += text(std::to_string(n));
    return out;
  };
  auto parts = [&](int times, auto&& record) {
    return "*PARTLIST," + std::to_string(times) + "\n" + repeat(times, record) + "\n*NETLIST,0\n";
  };
  auto nets = [&](std::string list) { return "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nU1,x,x,PACKAGE=SO8\n\n" + list; };
  const std::string kLongField(1100, 'P');
  struct Case {
    std::string source;
    std::string count;  // the last warning, the count of the others
  };
  const Case cases[] = {
      {parts(8, [](const std::string&) { return std::string("R1,1k,1k,PACKAGE=RES40\n"); }),
       "2 autres références figurent plus d'une fois dans la liste des composants"},
      {nets("*NETLIST,1\nA,7\n" + repeat(7, [](const std::string& n) { return "X" + n + ",PS,1\n"; }) + "\n"),
       "2 autres broches citent un composant absent de la liste des composants"},
      {parts(6, [](const std::string& n) { return "R " + n + ",1k,1k,PACKAGE=RES40\n"; }),
       "1 autre référence ou broche contient une espace ou une tabulation"},
      {parts(6, [](const std::string& n) { return "U" + n + ".A,x,x,PACKAGE=SO8\n"; }),
       "1 autre référence contient « . »"},
      {nets("*NETLIST,1\nA,7\n" + repeat(7, [](const std::string&) { return std::string("U1,IP\n"); }) + "\n"),
       "2 autres enregistrements de broche n'ont qu'une virgule : broches perdues"},
      {nets("*NETLIST,8\nA,1\nR1,PS,1\n" + repeat(7, [](const std::string& n) { return "B" + n + ",1\nU1,IP," + n + "\n"; }) +
            "\n"),
       "2 autres nets sont fusionnés avec le précédent faute de ligne vide"},
      {nets("*NETLIST,1\nA,21\nR1,PS,0\n" +
            repeat(6, [](const std::string& n) { return "\nU1,IP," + n + "\nR1,PS," + n + "\n"; }) + "\n"),
       "1 autre ligne vide en trop coupe un net en deux"},
      {nets("*NETLIST,7\n" + repeat(7, [](const std::string& n) { return "N" + n + ",3\nR1,PS," + n + "\n\n"; })),
       "2 autres nets n'ont pas le nombre d'enregistrements annoncé"},
      {parts(6, [&](const std::string& n) { return "R" + n + "," + kLongField + ",x,PACKAGE=RES40\n"; }),
       "1 autre ligne écrite dépasse 1023 octets"},
      {nets("*NETLIST,7\n" + repeat(7, [](const std::string& n) { return "N " + n + ",1\nR1,PS," + n + "\n\n"; })),
       "2 autres noms de net sont lus autrement par un lecteur PADS"},
      {parts(6, [](const std::string& n) { return "U" + n + ",MCU,x,PACKAGE=\"SO-8, wide\"\n"; }),
       "1 autre champ entre guillemets est coupé à une virgule"},
      {parts(7, [](const std::string& n) { return "C" + n + ",CAP,1u,PACKAGE=ELEC-RAD " + n + "\n"; }),
       "2 autres boîtiers renommés par la table d'empreintes contiennent un blanc ou « @ »"},
  };
  korvane::FootprintTable table = korvane::FootprintTable::Parse("ELEC-RAD*;CAPPR-*\n", "t.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ConversionStats stats;
    korvane::test::ConvertText(c.source, &stats, nullptr, {.footprints = &table});
    std::vector<std::string> counts;
    for (const ConversionWarning& w : stats.warnings) {
      std::size_t digits = w.text.find_first_not_of("0123456789");
      if (digits != 0 && w.text.compare(digits, 6, " autre") == 0) counts.push_back(w.text);
    }
    EXPECT_EQ(counts, std::vector<std::string>{c.count});
  }
}

// Through a file, what follows a NUL byte is read on past the reader's
// buffer: text far behind a run of NULs still counts, NULs alone do not.
TEST_F(Checks, TextAfterANulIsFoundPastTheReadersBuffer) {
  using namespace std::string_literals;
  korvane::test::ScratchDir dir;
  std::string head = kParts + "*NETLIST,2\nA,1\nR1,PS,1\n\n\0"s;
  std::string padding(600 * 1024, '\0');
  for (const auto& [tail, warns] : {std::pair{"B,1\nU1,IP,1\n\n"s, true}, std::pair{""s, false},
                                    std::pair{"\r\n*GATES,0\n"s, false}}) {
    // Not "nul.sdf": Windows reads that name as its null device.
    std::string path = dir.Write("padded.sdf", head + padding + tail);
    korvane::ConversionOutcome outcome;
    ASSERT_TRUE(korvane::ConvertNetlist(path, &outcome))
        << outcome.error->text() << ": " << outcome.error->detail();
    std::vector<ConversionWarning> expected;
    if (warns) {
      expected.push_back({9, "un octet nul termine le texte : la suite du fichier est ignorée, "
                             "1 net n'est pas converti"});
    } else {
      expected.push_back({5, "le fichier annonce 2 nets, 1 a été converti (le fichier s'arrête "
                             "après la ligne 8 : il semble coupé)"});
    }
    EXPECT_EQ(outcome.stats.warnings, expected) << tail;
  }
}

// Boards written the way the schematic tool writes them: preamble, sections
// with counts, quoted fields, power nets with properties and terminals,
// labels, terminals named otherwise than their net. Nothing is wrong in
// them, so nothing is said; every front end's tests convert them too.
TEST_F(Checks, IsisBoardsGiveNoWarning) {
  for (std::string name : {"isis-alim", "isis-capteur"}) {
    SCOPED_TRACE(name);
    // The .sdf is the source and the .asc beside it the expected text. A change in the converter's
    // output means that both .asc files must be renewed.
    std::string path = std::string(KORVANE_TEST_DATA) + "/" + name;
    ConversionStats stats;
    std::string out = korvane::test::ConvertText(korvane::test::ReadFile(path + ".sdf"), &stats);
    EXPECT_EQ(out, korvane::test::ReadFile(path + ".asc"));
    // Compared with an empty vector and not tested with empty(), so that a failure prints the
    // unwanted warnings.
    EXPECT_EQ(stats.warnings, std::vector<ConversionWarning>{});
  }
}

// Netlists shaped as the schematic tool writes them (power nets with
// properties, terminals of other names, labels, quoted fields, references
// in any order with suffixes and multi-letter prefixes) have nothing wrong
// in them: the checks must stay silent on every one.
TEST_F(Checks, RealisticNetlistsGiveNoWarning) {
  // The seed sets both the content and the size: 10 to 299 for most seeds, 5000 for every
  // hundredth. The seed in a failure message is therefore enough to build the same netlist again.
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    std::string source;
    // The sink holds source by reference, so source is declared before out and outlives it.
    korvane::bench::Output out([&](std::string_view bytes) { source.append(bytes); });
    // Every hundredth is large enough for the checks to take it in many
    // batches.
    korvane::bench::GenerateRealistic(seed % 100 == 0 ? 5000 : 10 + seed % 290, seed, out);
    out.Flush();
    ConversionStats stats;
    std::string text;
    ASSERT_NO_THROW(text = korvane::test::ConvertText(source, &stats)) << "seed " << seed;
    // ASSERT and not EXPECT: the first bad seed stops the loop, so the log holds one netlist and
    // not up to 2000 of them.
    ASSERT_EQ(stats.warnings, std::vector<ConversionWarning>{}) << "seed " << seed << "\n" << source;
    ASSERT_EQ(korvane::test::ConvertText(source, nullptr, nullptr, {.checks = false}), text) << "seed " << seed;
  }
}

TEST_F(Checks, ExampleGivesTheOneWarningItDeserves) {
  korvane::test::ScratchDir dir;
  std::string path = dir.Write("demo.sdf", korvane::test::ReadFile(KORVANE_EXAMPLES "/demo.sdf"));
  korvane::ConversionOutcome outcome;
  ASSERT_TRUE(korvane::ConvertNetlist(path, &outcome));
  EXPECT_EQ(korvane::test::ReadFile(dir.Path("demo.asc")), korvane::test::ReadFile(KORVANE_EXAMPLES "/demo.asc"));
  std::vector<ConversionWarning> expected = {
      {51, "« u1 » n'est pas dans la liste des composants (« U1 » y est)"}};
  EXPECT_EQ(outcome.stats.warnings, expected);
}

}  // namespace
