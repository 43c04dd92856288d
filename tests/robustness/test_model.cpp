// The fast converter against the naive list-rewriting model, on the worked
// example and on thousands of generated netlists with faults mixed in. Any
// difference in bytes, in success or in the error's text is a defect in one
// of the two.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NetlistGenerator.h"
#include "NetlistModel.h"
#include "TestConvert.h"
#include "PadsText.h"
#include "TestFiles.h"
#include "ULineReader.h"
#include "UFileAsc.h"
#include "UPinOrder.h"

namespace korvane {
namespace {

struct Outcome {
  bool ok = false;
  std::string text;  // the destination, or the error's text
  std::vector<ConversionWarning> warnings;
};

template <typename F>
Outcome Attempt(F convert) {
  try {
    return {true, convert(), {}};
  } catch (const ConversionError& error) {
    return {false, error.text(), {}};
  }
}

// The fast converter, with the warnings of its netlist checks.
Outcome Converted(const std::string& source, PinCollator* order) {
  ConversionStats stats;
  Outcome outcome = Attempt([&] { return test::ConvertText(source, &stats, order); });
  outcome.warnings = std::move(stats.warnings);
  return outcome;
}

std::string Listed(const std::vector<ConversionWarning>& warnings) {
  std::string text;
  for (const ConversionWarning& w : warnings) text += std::to_string(w.line) + ": " + w.text + "\n";
  return text;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n\n";
    else if (c < 0x20 || c >= 0x7F) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

void ExpectSame(const std::string& source) {
  const auto order = PinCollator::ForUserLocale();
  Outcome fast = Attempt([&] { return test::ConvertText(source, nullptr, order.get()); });
  Outcome slow = Attempt([&] { return model::Convert(source, *order); });
  EXPECT_EQ(fast.ok, slow.ok) << "source:\n" << Printable(source);
  EXPECT_EQ(Printable(fast.text), Printable(slow.text)) << "source:\n" << Printable(source);
}

class Locale {
 public:
  explicit Locale(const char* name) {
    const char* old = std::getenv("LC_ALL");
    saved_ = old ? old : "";
    setenv("LC_ALL", name, 1);
  }
  ~Locale() { setenv("LC_ALL", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(Model, GivesTheWorkedExample) {
  Locale c("C");
  std::string source =
      "HEADER LINE\r\n*PARTLIST,3\r\nR1,10k,10k,PACKAGE=RES40\r\n"
      "U3,74HC00,74HC00,PRIMTYPE=X,PACKAGE=DIL14,FOO=1\r\nC1,100n,100n,PACKAGE=DIL08\r\n\r\n"
      "JUNK\r\n*NETLIST,2\r\nN1,3\r\nU3,PS,14\r\nR1,PS,2\r\nC1,PS,1\r\n\r\nGND,40\r\n";
  for (int n = 10; n <= 23; ++n) source += "U" + std::to_string(n) + ",PS,7\r\n";
  source += "\r\n*GATES\r\nstuff\r\n";
  std::string expected = test::Pads({"*PART*", "R1 10k@RES40", "U3 74HC00@DIP14", "C1 100n@DIP8", "", "*NET*",
                                     "*SIGNAL* N1", "C1.1 R1.2 U3.14", "", "*SIGNAL* GND",
                                     "U10.7 U11.7 U12.7 U13.7 U14.7 U15.7 U16.7 U17.7 U18.7 U19.7 U20.7",
                                     "U21.7 U22.7 U23.7", ""});
  EXPECT_EQ(model::Convert(source, *PinCollator::ForUserLocale()), expected);
  ExpectSame(source);
}

TEST(Model, GivesTheExampleFile) {
  Locale c("C");
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string source = read(KORVANE_EXAMPLES "/demo.sdf");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(model::Convert(source, *PinCollator::ForUserLocale()), read(KORVANE_EXAMPLES "/demo.asc"));
}

// Hand-picked sources where the two are most likely to part ways: section
// edges, the end marker, packing at the limit, empty pins.
TEST(Model, AgreesOnEdgeCases) {
  Locale c("C");
  using namespace std::string_literals;
  const std::string cases[] = {
      "",
      "\0*PARTLIST\n\n*NETLIST\n"s,
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1\0\n\nM,1\n"s,
      "*PARTLIST",
      "*PARTLIST\n",
      "*PARTLIST\n\n",
      "*PARTLIST\n\n*NETLIST",
      "*PARTLIST\n\n*NETLIST\n*",
      "*PARTLIST\n\n*NETLIST\n\n",
      "*PARTLIST\n*NETLIST\n",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1\n",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1\n\n",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1\n\n\n",
      "*PARTLIST\n\n*NETLIST\nN,1\n\n*",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,5\n\n",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1,5\nR2,5\nR3,PS,1\n\n",
      "*PARTLIST\n\n*NETLIST\n,1\n,,\n\n",
      "*PARTLIST\n\n*NETLIST\nN*1,1\nR1,PS,1\n\nM,1\n\n",
      "*PARTLIST\n\n*NETLIST\nN,1\nR1\n\n",
      "*PARTLIST\r\n\r\n*NETLIST\n\rN,1\r\r\n",
      "*PARTLIST\nA,B,PACKAGE=DIL08\n*NETLIST\n",
      "*PARTLIST\nA,B\n\n*NETLIST\n",
      "*PARTLIST\nA\n\n*NETLIST\n",
      "*PARTLIST\nA,B,C\n\n*NETLIST\n",
      "x*PARTLIST,1\nPACKAGE=X,Y,Z\n\n\nJUNK\nx*NETLIST\nN,1\nR1,PS,1\nr1,PS,1\nR1,PS,1\n\n*GATES\n",
  };
  for (const std::string& text : cases) ExpectSame(text);
  // Pins of exactly the limit and one past it, and a first pin longer than it.
  for (std::size_t length : {58, 59, 60, 61, 62, 130}) {
    std::string source = "*PARTLIST\n\n*NETLIST\nN,1\n";
    source += std::string(length, 'A') + ",PS,1\nB,PS,2\nC,PS,3\n,5\nD,PS,4\n\n";
    ExpectSame(source);
  }
}

// Thousands of generated netlists, in locales whose pin order comes from the
// byte table and in ones where only the collator can decide.
TEST(Model, AgreesOnGeneratedNetlists) {
  for (const char* locale : {"C", "fr_FR.UTF-8", "da_DK.UTF-8", "cs_CZ.UTF-8", "lt_LT.UTF-8"}) {
    SCOPED_TRACE(locale);
    Locale scoped(locale);
    model::NetlistGenerator generator(20261215);
    int converted = 0;
    int failed = 0;
    int warned = 0;
    for (int faultRate : {0, 3, 10, 30}) {
      for (int n = 0; n < 800; ++n) {
        std::string source = generator.Next(faultRate);
        const auto order = PinCollator::ForUserLocale();
        Outcome fast = Converted(source, order.get());
        Outcome slow = Attempt([&] { return model::Convert(source, *order); });
        (fast.ok ? converted : failed)++;
        // A netlist without faults is one the schematic tool could have
        // written: the checks must stay silent about it.
        if (faultRate == 0 && (!fast.ok || !fast.warnings.empty())) {
          ADD_FAILURE() << "clean netlist " << n << (fast.ok ? " warned:\n" + Listed(fast.warnings) : " failed")
                        << "\nsource:\n" << Printable(source);
          return;
        }
        warned += !fast.warnings.empty();
        if (fast.ok != slow.ok || fast.text != slow.text) {
          ADD_FAILURE() << "differs (fault rate " << faultRate << ", case " << n << ")\nsource:\n"
                        << Printable(source) << "\nconverter (" << fast.ok << "):\n" << Printable(fast.text)
                        << "\nmodel (" << slow.ok << "):\n" << Printable(slow.text);
          return;
        }
      }
    }
    // Both outcomes must be well represented, or the comparison proves little.
    EXPECT_GT(converted, 600);
    EXPECT_GT(failed, 600);
    // The faulty ones do give the checks something to say.
    EXPECT_GT(warned, 200);
  }
}

// The same comparison through real files: what ConvertNetlist leaves on disk
// is the model's text, or, when the model fails, the old destination.
TEST(Model, AgreesWithConversionsThroughFiles) {
  Locale c("C");
  test::ScratchDir dir;
  model::NetlistGenerator generator(7);
  for (int n = 0; n < 400; ++n) {
    std::string source = generator.Next(n % 2 ? 10 : 0);
    Outcome slow = Attempt([&] { return model::Convert(source, *PinCollator::ForUserLocale()); });
    std::string path = dir.Write("net.sdf", source);
    dir.Write("net.asc", "old");
    ConversionOutcome outcome;
    bool ok = ConvertNetlist(path, &outcome);
    ASSERT_EQ(ok, slow.ok) << Printable(source);
    if (n % 2 == 0) {
      EXPECT_EQ(Listed(outcome.stats.warnings), "") << "clean netlist\n" << Printable(source);
    }
    ASSERT_EQ(test::ReadFile(dir.Path("net.asc")), slow.ok ? slow.text : "old") << Printable(source);
  }
}

// Every text of up to six bytes over "a", CR, LF and NUL, split by the
// model's loader and by both readers, the file one at chunk sizes that put
// every line end, CR LF pair and NUL across a read boundary.
TEST(Model, LoadersAgreeOnEveryShortText) {
  test::ScratchDir dir;
  const char alphabet[] = {'a', '\r', '\n', '\0'};
  auto split = [](LineReader& reader) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    return lines;
  };
  std::string path = dir.Path("t.sdf");
  for (std::size_t length = 0; length <= 6; ++length) {
    std::size_t combinations = std::size_t{1} << (2 * length);
    for (std::size_t code = 0; code < combinations; ++code) {
      std::string text;
      for (std::size_t k = 0, c = code; k < length; ++k, c >>= 2) text += alphabet[c & 3];
      std::vector<std::string> expected = model::LoadLines(text);
      MemoryLineReader memory(text);
      ASSERT_EQ(split(memory), expected) << Printable(text);
      dir.Write("t.sdf", text);
      for (std::size_t chunk : {1, 2, 3, 4096}) {
        FileLineReader file(path, chunk);
        ASSERT_EQ(split(file), expected) << Printable(text) << " chunk " << chunk;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
