// A footprint table that renames nothing changes nothing: generated netlists
// of every shape, faulty ones too, give the same bytes, the same warnings and
// the same failures with an empty table as without one.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "NetlistGenerator.h"
#include "UFileAsc.h"
#include "UFootprintTable.h"
#include "UPinOrder.h"

namespace {

using namespace korvane;

// Everything a conversion gives back, as one text to compare.
std::string Everything(const std::string& source, PinCollator& order, const FootprintTable* table) {
  ConversionOptions options;
  options.footprints = table;
  options.order = &order;
  std::string text;
  ConversionOutcome outcome = Convert(ConversionSource::Bytes(source), ConversionDestination::Memory(text), options);
  const ConversionStats& stats = outcome.stats;
  if (const std::optional<ConversionError>& error = outcome.error) {
    return "error " + std::to_string(error->line()) + " " + error->text() + " " + error->detail();
  }
  text += "\n" + std::to_string(stats.parts) + " " + std::to_string(stats.nets) + " " +
          std::to_string(stats.renamedFootprints);
  for (const ConversionWarning& warning : stats.warnings) {
    text += "\n" + std::to_string(warning.line) + " " + warning.text;
  }
  return text;
}

TEST(FootprintNeutral, GeneratedNetlistsWithATableThatRenamesNothing) {
  const std::unique_ptr<PinCollator> order = PinCollator::ForUserLocale();
  const FootprintTable empty = FootprintTable::Parse("ISIS;PADS\r\n# rien encore\r\n", "vide.csv");
  // Rules for names no generated netlist holds.
  const FootprintTable elsewhere = FootprintTable::Parse("NOPE;X\nZZ*;Y-*\n", "autre.csv");
  model::NetlistGenerator generator(19);
  int converted = 0;
  for (int faultRate : {0, 3, 10, 30}) {
    for (int n = 0; n < 500; ++n) {
      const std::string source = generator.Next(faultRate);
      const std::string without = Everything(source, *order, nullptr);
      converted += without.rfind("error ", 0) != 0;
      ASSERT_EQ(Everything(source, *order, &empty), without) << source;
      ASSERT_EQ(Everything(source, *order, &elsewhere), without) << source;
    }
  }
  EXPECT_GT(converted, 500);  // both outcomes well represented
}

}  // namespace
