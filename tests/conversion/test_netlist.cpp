// Whole conversions: source text in, destination text (or the error) out.

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "TestConvert.h"
#include "PadsText.h"
#include "TestFiles.h"
#include "UFileAsc.h"

namespace {

using korvane::ConversionError;

using korvane::test::Pads;

const std::string kParts = "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES40\n\n";

struct Row {
  const char* why;
  std::string source;
  std::string expected;   // destination text when `error` is empty
  // Compared with text(), which is in a single-byte encoding: `\xE0` is the letter à. The
  // explanations checked further down through detail() are UTF-8.
  std::string error;      // the error text expected
  std::size_t errorLine;  // 1-based; 0 when the file ended first
};

const std::vector<Row>& Rows() {
  using namespace std::string_literals;
  static const std::vector<Row> rows = {
      {"no *PARTLIST line", "a\nb\n", "", "Bad file type", 0},
      {"empty source", "", "", "Bad file type", 0},
      {"*PARTLIST found anywhere in a line, empty part list",
       "pre\nxx*PARTLIST,3\n\n*NETLIST,0\n*GATES\n", Pads({"*PART*", "", "*NET*"}), "", 0},
      {"part list runs into *NETLIST", "*PARTLIST\nR1,1,PACKAGE=X\n*NETLIST,1\n", "",
       "Copie \xE0 revoir 2", 3},
      {"*PARTLIST is the last line: the end marker is read as a part", "*PARTLIST", "",
       "Copie \xE0 revoir", 0},
      {"no *NETLIST after the parts", kParts + "junk\n", "", "Bad file type2", 0},
      {"*NETLIST is the last line", kParts + "*NETLIST,0",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*"}), "", 0},
      {"*NETLIST followed by a line with *", kParts + "*NETLIST,0\n*GATES,0\n\nmore\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*"}), "", 0},
      {"ends after the last pin record", kParts + "*NETLIST,1\nN,1\nR1,PS,1", "",
       "Copie \xE0 revoir 5", 0},
      {"ends with exactly one empty line", kParts + "*NETLIST,1\nN,1\nR1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R1.1", ""}), "", 0},
      {"two empty lines at the end: the second is a net header", kParts + "*NETLIST,1\nN,1\nR1,PS,1\n\n\n",
       "", "Copie \xE0 revoir 4", 8},
      {"a net header with * ends the net list", kParts + "*NETLIST,2\nN*1,1\nR1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*"}), "", 0},
      {"net list stops at the first header with *",
       kParts + "*NETLIST,2\nA,1\nR1,PS,1\n\nB*,1\nR1,PS,2\n\nC,1\nR1,PS,3\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* A", "R1.1", ""}), "", 0},
      {"a * inside pin records is no tail", kParts + "*NETLIST,1\nN,1\nR*1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R*1.1", ""}), "", 0},
      {"lone LF and CR LF convert alike", "*PARTLIST\r\nR1,1k,PACKAGE=A\n\r\n*NETLIST\rN,1\nR1,P,1\r\n\n",
       Pads({"*PART*", "R1 1k@A", "", "*NET*", "*SIGNAL* N", "R1.1", ""}), "", 0},
      {"a NUL cuts the source", kParts + "*NETLIST,1\nN,1\nR1,PS,1\n\n\0garbage\n\n"s,
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R1.1", ""}), "", 0},
      {"net header directly followed by its empty line", kParts + "*NETLIST,1\nN,0\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", ""}), "", 0},
      {"only single-comma pins: one empty pin line", kParts + "*NETLIST,1\nGND,1\nGND,GT\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* GND", "", ""}), "", 0},
      {"empty entries vanish into the first pin", kParts + "*NETLIST,1\nGND,3\nR2,PS,1\nGND,GT\nR1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* GND", "R1.1 R2.1", ""}), "", 0},
      {"empty line right after *NETLIST", kParts + "*NETLIST,1\n\nN,1\n", "", "Copie \xE0 revoir 4", 5},
      {"net header starting with a comma", kParts + "*NETLIST,1\n,1\nR1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* ", "R1.1", ""}), "", 0},
      {"the same pin twice", kParts + "*NETLIST,1\nN,2\nR1,PS,1\nR1,PS,1\n\n",
       Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R1.1 R1.1", ""}), "", 0},
      {"a line of spaces is not empty", "*PARTLIST\n \n\n*NETLIST\n", "", "Copie \xE0 revoir", 2},
      {"the gap is dropped whatever it holds", "*PARTLIST\n\nR1,x\n*foo\n*NETLIST\n",
       Pads({"*PART*", "", "*NET*"}), "", 0},
      {"bad part record reported at its line", "h\n*PARTLIST\nR1,1k,PACKAGE=X\nR2,1k\n\n", "",
       "Copie \xE0 revoir 2", 4},
  };
  return rows;
}

class NetlistText : public ::testing::Test {
 protected:
  // The expected texts fix the order of the pins within a net: R2 before R1 in the source comes
  // out as `R1.1 R2.1`. Collation is set before each test so that this order does not hang on the
  // machine's locale. The NetlistFile tests do not use this fixture and make the call themselves.
  void SetUp() override { korvane::test::UsePlainCollation(); }
};

// ConvertText() returns the text or throws, so each row takes one of two paths. A success is
// checked against both `error` and `expected`, a ConversionError against the text and the line. An
// exception of another type is not caught here and fails the test at that row.
TEST_F(NetlistText, Table) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.why);
    try {
      std::string out = korvane::test::ConvertText(row.source);
      EXPECT_TRUE(row.error.empty()) << "converted, expected " << row.error;
      EXPECT_EQ(out, row.expected);
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.text(), row.error);
      EXPECT_EQ(error.line(), row.errorLine);
    }
  }
}

// Ten references take 10 * 5 + 9 = 59 bytes, which leaves the line open, and the eleventh brings
// it to 65. A line is thus closed after passing the limit, not before, and no reference is split.
// Of the fourteen, U10 to U20 fill the first line and U21 to U23 are left for the second.
TEST_F(NetlistText, PinLinesCloseAfterSixtyBytes) {
  // Eleven five-byte references make a 65-byte line, the rest goes on.
  std::string source = kParts + "*NETLIST,1\nGND,14\n";
  for (int u = 10; u <= 23; ++u) source += "U" + std::to_string(u) + ",PS,7\n";
  // The empty line closes the net. Without it the source would end inside the net and the
  // conversion would throw.
  source += "\n";
  std::string out = korvane::test::ConvertText(source);
  std::string first = "U10.7 U11.7 U12.7 U13.7 U14.7 U15.7 U16.7 U17.7 U18.7 U19.7 U20.7";
  EXPECT_EQ(first.size(), 65u);
  // The line ends on both sides make the match cover whole lines. A reference too many at the end
  // of either line would not be found.
  EXPECT_NE(out.find("\r\n" + first + "\r\nU21.7 U22.7 U23.7\r\n"), std::string::npos) << out;
}

// Checks the rule rather than one layout, so it holds whatever order the pins are sorted into. The
// header announces 1 pin and 301 follow: the empty line ends a net, not the count.
TEST_F(NetlistText, EveryClosedPinLineIsLongerThanTheLimit) {
  // References of assorted lengths, including one longer than the limit.
  std::string source = kParts + "*NETLIST,1\nBUS,1\n";
  std::vector<std::string> refs;
  // With its pin a reference takes from 4 bytes (`P0.0`) to 28 (`P`, 22 times `x`, three digits, a
  // dot and a digit), so lines cross the limit at varied lengths. The number at the end keeps the
  // references distinct.
  for (int i = 0; i < 300; ++i) {
    std::string ref = "P" + std::string(static_cast<std::size_t>(i % 23), 'x') + std::to_string(i);
    source += ref + ",PS," + std::to_string(i % 7) + "\n";
  }
  // With `.1` this one is 86 bytes, over the limit by itself. It is also the 301st record, and the
  // second line end closes the net.
  source += "LONG" + std::string(80, 'y') + ",PS,1\n\n";
  std::string out = korvane::test::ConvertText(source);
  // 14 is the length of `*SIGNAL* BUS` and its CR LF, so `begin` is the first byte of the first
  // pin line.
  std::size_t begin = out.find("*SIGNAL* BUS\r\n") + 14;
  // Stops at the CR LF that ends the last pin line. The loop takes that line, moves two bytes past
  // `end` and stops, so the empty line after the net is not counted as a pin line.
  std::size_t end = out.find("\r\n\r\n*END*");
  std::vector<std::string> lines;
  for (std::size_t at = begin; at < end;) {
    std::size_t eol = out.find("\r\n", at);
    lines.push_back(out.substr(at, eol - at));
    at = eol + 2;
  }
  // The last line may be short and escapes the length check, so several lines are needed for the
  // loop below to prove anything.
  ASSERT_GT(lines.size(), 2u);
  std::size_t pins = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The position of the last space is the length the line had before its last reference was
    // added. In the 65-byte line of the test above it would be 59.
    std::size_t lastSpace = lines[i].rfind(' ');
    if (i + 1 < lines.size()) {
      EXPECT_GT(lines[i].size(), korvane::PinLineLimit) << lines[i];
      // The line was still open before its last reference, unless it holds
      // one long reference and the one appended to it.
      if (lastSpace > korvane::PinLineLimit) {
        // The first space being also the last means the line holds just two references. A line
        // with a single one passes too, as both searches then give npos.
        EXPECT_EQ(lines[i].find(' '), lastSpace) << lines[i];
      }
    }
    // References are joined by one space, so a line holds one more than it has spaces. The total
    // shows that none is lost or doubled where a line is closed.
    pins += static_cast<std::size_t>(std::count(lines[i].begin(), lines[i].end(), ' ')) + 1;
  }
  EXPECT_EQ(pins, 301u);
}

// What a failure tells a reader: the line (0 for none), the explanation and
// the offending line as quoted. Each row runs through memory and through a
// real file, which reads in chunks and must find the same causes.
TEST_F(NetlistText, FailuresExplainTheirCause) {
  using namespace std::string_literals;
  // `line` is 0 and `excerpt` empty when no single line is to blame, as at the end of the file. A
  // line above 0 with an empty excerpt means that the offending line is itself empty.
  struct Explained {
    const char* why;
    std::string source;
    std::size_t line;
    std::string detail;
    std::string excerpt;
  };
  const std::string utf16 = "fichier en UTF-16 : enregistrez la netlist en ANSI";
  const std::string noNetList = "fin du fichier avant « *NETLIST »";
  const Explained rows[] = {
      {"empty file", "", 0, "fichier vide", ""},
      {"NUL bytes near the start", "ISIS\0\0\x01\x02*PARTLIST\n"s, 0, "ce n'est pas un fichier texte", ""},
      {"UTF-16 with a byte order mark", "\xFF\xFE*\0P\0A\0R\0"s, 0, utf16, ""},
      {"big-endian UTF-16 with a byte order mark", "\xFE\xFF\0*\0P"s, 0, utf16, ""},
      {"UTF-16 without a byte order mark", "*\0P\0A\0R\0T\0"s, 0, utf16, ""},
      {"text without a part list", "hello\nworld\n", 0,
       "fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS", ""},
      {"the file ends inside the part list", "*PARTLIST\nR1,1k,PACKAGE=A\n", 0, noNetList, ""},
      {"no net list after the part list", "*PARTLIST\n\njunk\n", 0, noNetList, ""},
      {"the file ends inside a net", kParts + "*NETLIST,1\nN,1\nR1,PS,1\n", 0,
       "fin du fichier avant la ligne vide qui termine le dernier net", ""},
      {"a part without PACKAGE=", "*PARTLIST\nR1,1k,1k\n\n", 2, "1 composant sans boîtier (PACKAGE=)",
       "R1,1k,1k"},
      {"a part with one comma", "h\n*PARTLIST\nR1,1k,PACKAGE=X\nR2,1k\n\n", 4,
       "ligne de composant avec une seule virgule", "R2,1k"},
      {"a part without a comma", "*PARTLIST\nR1\n\n", 2, "ligne de composant sans virgule", "R1"},
      {"a net header without a comma", kParts + "*NETLIST,1\n\nN,1\n", 5,
       "en-tête de net sans virgule", ""},
      {"a pin without a comma", kParts + "*NETLIST,1\nN,1\nR1 PS 1\n\n", 6,
       "ligne de broche sans virgule", "R1 PS 1"},
      {"a NUL late in the file is no binary file",
       kParts + std::string(1100, ' ') + "\n*NETLIST,1\nN,1\nR1\0,PS,1\n\n"s, 7,
       "ligne de broche sans virgule", "R1"},
  };
  for (const Explained& row : rows) {
    SCOPED_TRACE(row.why);
    // Shared by the two routes, which report differently: ConvertText() throws the error, while
    // Convert() returns it in the outcome.
    auto check = [&](const ConversionError& error) {
      EXPECT_EQ(error.line(), row.line);
      EXPECT_EQ(error.detail(), row.detail);
      EXPECT_EQ(error.excerpt(), row.excerpt);
    };
    try {
      korvane::test::ConvertText(row.source);
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
      check(error);
    }
    korvane::test::ScratchDir dir;
    // Chunks of 3 bytes split the markers and the byte pairs of UTF-16 between reads; 4096 bytes
    // take in each of these sources at once.
    for (std::size_t chunk : {3u, 4096u}) {
      korvane::FileLineReader reader(dir.Write("a.sdf", row.source), chunk);
      korvane::ConversionOutcome outcome = korvane::Convert(korvane::ConversionSource::Stream(reader),
                                                            korvane::ConversionDestination::File(dir.Path("a.asc")));
      ASSERT_TRUE(outcome.error) << "converted";
      check(*outcome.error);
    }
    // Only the source is left: after a failure there is neither a destination nor a temporary file
    // beside it.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.sdf"});
  }
}

// Offending lines as a terminal shows them.
TEST_F(NetlistText, QuotedLines) {
  using namespace std::string_literals;
  struct Quoted {
    std::string line;
    std::string shown;
    const char* why;
  };
  // The encoding is settled for the line as a whole. `é\xE9` is the bytes C3 A9 E9; the last one
  // breaks UTF-8, so all three are read as Windows-1252 and give `Ã©é`. The limit counts
  // characters, not bytes: 59 letters and `éé` are 63 bytes but 61 characters, so one is dropped
  // and the ellipsis added.
  const Quoted rows[] = {
      {"R2,1k", "R2,1k", "plain ASCII"},
      {"R2\t1k\x01\x7F", "R2\\x091k\\x01\\x7f", "control bytes escaped"},
      {"caf\xE9 \x80 \x9C", "café € œ", "Windows-1252 read as such"},
      {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8d\\x8f\\x90\\x9d", "bytes Windows-1252 leaves undefined"},
      {"café €", "café €", "valid UTF-8 shown as it is"},
      {"\xC2\x85x", "\\xc2\\x85x", "a UTF-8 control character escaped"},
      {"é\xE9", "Ã©é", "not UTF-8 throughout: all Windows-1252"},
      {std::string(60, 'a'), std::string(60, 'a'), "60 characters are shown whole"},
      {std::string(61, 'a'), std::string(60, 'a') + "…", "61 are cut"},
      {std::string(59, 'a') + "éé", std::string(59, 'a') + "é…",
       "cut between UTF-8 characters"},
      {std::string(59, 'a') + "\xC3", std::string(59, 'a') + "Ã", "a sequence cut by the line's end"},
  };
  for (const Quoted& row : rows) {
    EXPECT_EQ(korvane::QuoteLine(row.line), row.shown) << row.why;
  }
}

// A destination in memory gets the text on success only: a failure, even
// one found once the whole text is made (strict mode), leaves it as it was.
TEST_F(NetlistText, MemoryDestinationTakesNothingOnFailure) {
  struct Row {
    const char* why;
    std::string source;
    korvane::ConversionOptions options;
    korvane::ConversionErrorKind kind;
  };
  // The first row fails while the records are read. The second is well formed, and pins of
  // unlisted parts convert elsewhere in these tests; here `strict` turns the warning into a
  // failure after the text has been made.
  const Row rows[] = {
      {"a bad pin record", kParts + "*NETLIST,1\nN,1\nR1\n\n", {}, korvane::ConversionErrorKind::PinWithoutComma},
      {"a warning in strict mode", kParts + "*NETLIST,1\nN,1\nU9,PS,1\n\n", {.strict = true},
       korvane::ConversionErrorKind::StrictWarnings},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Not empty at the start, so that clearing the string would show as well as writing to it.
    std::string text = "as it was";
    korvane::ConversionOutcome outcome = korvane::Convert(korvane::ConversionSource::Bytes(row.source),
                                                          korvane::ConversionDestination::Memory(text), row.options);
    ASSERT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.error->kind(), row.kind);
    EXPECT_EQ(text, "as it was");
  }
}

// Whatever a conversion meets ends in its outcome: memory running out and a
// resource refused as such, any other exception with its own text.
TEST(ConversionError, EveryExceptionBecomesOne) {
  // CurrentExceptionAsError() takes no argument and works on the exception being handled, so it
  // has to be called inside the handler.
  auto caught = [](auto&& raise) {
    try {
      raise();
    } catch (...) {
      return korvane::CurrentExceptionAsError();
    }
    return korvane::ConversionError(korvane::ConversionErrorKind::Unexpected, "nothing raised");
  };
  ConversionError memory = caught([] { throw std::bad_alloc(); });
  EXPECT_EQ(memory.kind(), korvane::ConversionErrorKind::OutOfMemory);
  EXPECT_EQ(memory.text(), "Out of memory");
  // In French, with the cause, wherever the standard library's own text is
  // English.
  ConversionError refused = caught([] { throw std::system_error(EAGAIN, std::generic_category()); });
  EXPECT_EQ(refused.kind(), korvane::ConversionErrorKind::ResourceRefused);
  // The cause comes from the error code EAGAIN, put into French, and not from what().
  EXPECT_EQ(refused.detail(), "le système refuse une ressource au programme : ressource momentanément indisponible");
  ConversionError other = caught([] { throw std::out_of_range("vector::at"); });
  EXPECT_EQ(other.kind(), korvane::ConversionErrorKind::Unexpected);
  EXPECT_EQ(other.text(), "vector::at");
  EXPECT_EQ(other.detail(), "vector::at");
  // An error that is already a ConversionError keeps its kind and detail. It was given no text of
  // its own, so `Bad file type2` follows from the kind.
  ConversionError own = caught([] { throw ConversionError(korvane::ConversionErrorKind::MissingNetList, "d"); });
  EXPECT_EQ(own.text(), "Bad file type2");
  EXPECT_EQ(own.detail(), "d");
  // An int has no what() to quote, so only the kind is checked.
  ConversionError foreign = caught([] { throw 42; });
  EXPECT_EQ(foreign.kind(), korvane::ConversionErrorKind::Unexpected);
}

TEST(NetlistFile, WorkedExampleThroughRealFiles) {
  korvane::test::UsePlainCollation();
  korvane::test::ScratchDir dir;
  // Brings together rules that the tables test apart. The package is found among other fields,
  // `DIL14` becomes `DIP14` and `DIL08` becomes `DIP8`, without its zero. Parts keep their source
  // order while pins are sorted: U3, R1, C1 come out as `C1.1 R1.2 U3.14`. The JUNK line and
  // everything from `*GATES` on are dropped, and the GND header announces 40 pins where 14 follow.
  std::string source = "HEADER LINE\r\n*PARTLIST,3\r\nR1,10k,10k,PACKAGE=RES40\r\n"
                       "U3,74HC00,74HC00,PRIMTYPE=X,PACKAGE=DIL14,FOO=1\r\n"
                       "C1,100n,100n,PACKAGE=DIL08\r\n\r\nJUNK\r\n*NETLIST,2\r\nN1,3\r\n"
                       "U3,PS,14\r\nR1,PS,2\r\nC1,PS,1\r\n\r\nGND,40\r\n";
  for (int u = 10; u <= 23; ++u) source += "U" + std::to_string(u) + ",PS,7\r\n";
  source += "\r\n*GATES\r\nstuff\r\n";
  std::string path = dir.Write("alim.SDF", source);

  korvane::ConversionOutcome outcome;
  ASSERT_TRUE(korvane::ConvertNetlist(path, &outcome));
  const korvane::ConversionStats& stats = outcome.stats;
  // The destination lies beside the source, with the upper-case extension replaced by `.asc`.
  EXPECT_EQ(stats.destination, dir.Path("alim.asc"));
  EXPECT_EQ(stats.parts, 3u);
  EXPECT_EQ(stats.nets, 2u);
  EXPECT_EQ(korvane::test::ReadFile(dir.Path("alim.asc")),
            Pads({"*PART*", "R1 10k@RES40", "U3 74HC00@DIP14", "C1 100n@DIP8", "", "*NET*",
                  "*SIGNAL* N1", "C1.1 R1.2 U3.14", "", "*SIGNAL* GND",
                  "U10.7 U11.7 U12.7 U13.7 U14.7 U15.7 U16.7 U17.7 U18.7 U19.7 U20.7",
                  "U21.7 U22.7 U23.7", ""}));
  EXPECT_EQ(korvane::test::ReadFile(path), source) << "the source is only read";
}

TEST(NetlistFile, ExampleMatchesItsExpectedOutput) {
  korvane::test::UsePlainCollation();
  korvane::test::ScratchDir dir;
  // Converts a copy, because the result is written next to its source. Run on the examples
  // directory itself, the conversion would write over the `demo.asc` it is compared with.
  std::string path = dir.Write("demo.sdf", korvane::test::ReadFile(KORVANE_EXAMPLES "/demo.sdf"));
  ASSERT_TRUE(korvane::ConvertNetlist(path));
  EXPECT_EQ(korvane::test::ReadFile(dir.Path("demo.asc")),
            korvane::test::ReadFile(KORVANE_EXAMPLES "/demo.asc"));
}

}  // namespace

namespace {

// Parts without PACKAGE=: the failure lists every one, whatever follows
// them; leaving them out drops their pins and tells of the nets left short,
// with the checks or without.
TEST(PartsWithoutAPackage, AreListedOrLeftOut) {
  const std::string parts =
      "*PARTLIST,4\r\nR1,RES,1k,PACKAGE=RES40\r\nV1,VSINE,VSINE,AMP=1\r\nBAT1,BATTERY,9V\r\n"
      "R2,RES,1k,PACKAGE=RES40\r\n\r\n";
  const std::string nets = "*NETLIST,2\r\nVIN,2\r\nV1,PS,+\r\nR1,PS,1\r\n\r\nOUT,2\r\nR1,PS,2\r\nR2,PS,1\r\n\r\n";
  using Listed = std::vector<std::tuple<std::string, std::string, std::string, std::size_t>>;
  // Turns the parts into tuples, which can be compared and printed as a whole list.
  auto listed = [](const korvane::ConversionStats& stats) {
    Listed list;
    for (const korvane::UnpackagedPart& part : stats.unpackagedParts) {
      list.emplace_back(part.reference, part.device, part.value, part.line);
    }
    return list;
  };
  const Listed both = {{"V1", "VSINE", "VSINE", 3}, {"BAT1", "BATTERY", "9V", 4}};

  struct Failing {
    const char* why;
    std::string source;
    Listed parts;
  };
  const Failing failing[] = {
      {"every one, at the end of the part list", parts + nets, both},
      {"a record that cannot be split after them: still theirs, the first fault",
       "*PARTLIST\r\nV1,VSINE,VSINE\r\nR1,1k\r\nBAT1,BATTERY,9V\r\n\r\n", {{"V1", "VSINE", "VSINE", 2}}},
      {"the file ends inside the part list", "*PARTLIST\r\nV1,VSINE,VSINE\r\n", {{"V1", "VSINE", "VSINE", 2}}},
  };
  for (const Failing& row : failing) {
    SCOPED_TRACE(row.why);
    std::string text = "kept";
    korvane::ConversionOutcome outcome = korvane::Convert(korvane::ConversionSource::Bytes(row.source),
                                                          korvane::ConversionDestination::Memory(text));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), korvane::ConversionErrorKind::PartWithoutPackage);
    EXPECT_EQ(outcome.error->line(), std::get<3>(row.parts.front()));
    // The statistics are filled in on failure too, which lets a caller name the parts to leave
    // out.
    EXPECT_EQ(listed(outcome.stats), row.parts);
    EXPECT_EQ(text, "kept");
  }

  // VIN loses V1 and is still written with its one remaining pin. OUT never named a part left out,
  // so it keeps both pins and brings no warning.
  const std::string leftOut = Pads({"*PART*", "R1 RES@RES40", "R2 RES@RES40", "", "*NET*", "*SIGNAL* VIN", "R1.1",
                                    "", "*SIGNAL* OUT", "R1.2 R2.1", ""});
  for (bool checks : {true, false}) {
    SCOPED_TRACE(checks ? "with the checks" : "without the checks");
    korvane::ConversionStats stats;
    EXPECT_EQ(korvane::test::ConvertText(parts + nets, &stats, nullptr, {.checks = checks, .omitUnpackaged = true}),
              leftOut);
    EXPECT_EQ(listed(stats), both);
    // Counts the parts written, 2 of the 4 in the source.
    EXPECT_EQ(stats.parts, 2u);
    // Must stop the test when it fails, since the next lines index the first warning.
    ASSERT_EQ(stats.warnings.size(), 1u);
    EXPECT_EQ(stats.warnings[0].line, 8u);
    EXPECT_EQ(stats.warnings[0].text, "le net « VIN » n'a plus qu'une broche sans « V1 », laissé de côté");
  }
  // With nothing to leave out, the option changes nothing.
  korvane::ConversionStats stats;
  const std::string whole = "*PARTLIST\r\nR1,RES,1k,PACKAGE=RES40\r\n\r\n*NETLIST\r\nN,1\r\nR1,PS,1\r\n\r\n";
  EXPECT_EQ(korvane::test::ConvertText(whole, &stats, nullptr, {.omitUnpackaged = true}),
            korvane::test::ConvertText(whole));
  EXPECT_TRUE(stats.unpackagedParts.empty());
}

}  // namespace
