#pragma once

// Conversions through real files, as the window runs them (ConvertNetlist):
// a small netlist, its PADS text, and a fixture that counts the failures a
// conversion hands back.

#include <gtest/gtest.h>

#include <string>

#include "PadsText.h"
#include "TestFiles.h"
#include "UFileAsc.h"

namespace korvane::test {

inline const std::string kGood = "*PARTLIST\nR1,1k,PACKAGE=A\n\n*NETLIST\nN,1\nR1,P,1\n\n";
inline const std::string kGoodOut = Pads({"*PART*", "R1 1k@A", "", "*NET*", "*SIGNAL* N", "R1.1", ""});

class Files : public ::testing::Test {
 protected:
  void SetUp() override { UsePlainCollation(); }

  // ConvertNetlist, counting the failures it hands back.
  bool Convert(const std::string& source) {
    outcome_ = {};
    const bool ok = ConvertNetlist(source, &outcome_);
    EXPECT_EQ(ok, !outcome_.error.has_value());
    if (outcome_.error) ++reports_;
    return ok;
  }
  // Why the last conversion failed: the program's short text, the detail.
  std::string Text() const { return outcome_.error ? outcome_.error->text() : "(no error)"; }
  std::string Detail() const { return outcome_.error ? outcome_.error->detail() : "(no error)"; }

  ConversionOutcome outcome_;  // of the last conversion
  int reports_ = 0;
  ScratchDir dir_;
};

}  // namespace korvane::test
