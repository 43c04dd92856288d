// Replacing the destination, on every platform: a failure leaves it as it
// was, a refused destination is one error tied to no line, a source may be
// its own destination, and a large text reaches it through several writes.
// Each platform's own cases are in test_replacement_posix.cpp and
// test_replacement_win32.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "Replacement.h"
#include "TestConvert.h"
#include "TestFiles.h"
#include "UFileAsc.h"

namespace {

using korvane::test::Files;
using korvane::test::kGood;
using korvane::test::kGoodOut;
using korvane::test::ReadFile;
using korvane::test::ScratchDir;

TEST_F(Files, FailedConversionLeavesTheDestinationAlone) {
  struct Row {
    const char* why;
    std::string source;
    const char* text;
  };
  const Row rows[] = {
      {"no part list", "nothing here\n", "Bad file type"},
      {"bad part record late in the file", "*PARTLIST\nR1,1k,PACKAGE=A\nR2\n\n", "Copie \xE0 revoir"},
      {"bad pin record", "*PARTLIST\n\n*NETLIST\nN,1\nR1\n\n", "Copie \xE0 revoir 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string source = dir_.Write("n.sdf", row.source);
    dir_.Write("n.asc", "precious");
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
    EXPECT_EQ(Text(), row.text);
    EXPECT_EQ(ReadFile(dir_.Path("n.asc")), "precious");
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf"}));
  }
}

TEST_F(Files, DestinationThatIsAFolderFailsAndLeavesNoTemporary) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::filesystem::create_directory(dir_.Path("n.asc"));
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(reports_, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("n.asc")));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf"}));
}

TEST_F(Files, AscSourceIsItsOwnDestination) {
  std::string source = dir_.Write("board.asc", kGood);
  ASSERT_TRUE(Convert(source));
  EXPECT_EQ(ReadFile(source), kGoodOut);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"board.asc"});

  // Converting the result again fails (it has no part list) and keeps it.
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(ReadFile(source), kGoodOut);
}

// What the window gets when the destination is refused: one error of kind
// DestinationNotWritten, tied to no source line, and the destination as it
// was.
TEST_F(Files, RefusedDestinationIsOneWriteErrorWithoutALine) {
  for (const korvane::test::RefusedDestination& row : korvane::test::RefusedDestinations()) {
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    std::string source = dir.Write("n.sdf", kGood);
    row.make(dir);
    std::vector<std::string> names = dir.Names();
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
    ASSERT_TRUE(outcome_.error.has_value());
    EXPECT_EQ(outcome_.error->kind(), korvane::ConversionErrorKind::DestinationNotWritten);
    EXPECT_EQ(outcome_.error->line(), 0u);
    EXPECT_NE(Detail().find(row.detail), std::string::npos) << Detail();
    EXPECT_EQ(dir.Names(), names);
    korvane::test::ReleaseRefused(dir);
  }
}

TEST_F(Files, LargeOutputGoesThroughSeveralWrites) {
  // Far more than one output buffer, so the temporary file is written in
  // pieces before it replaces the destination.
  std::string source = "*PARTLIST\n";
  for (int i = 0; i < 40000; ++i) source += "R" + std::to_string(i) + ",1k,PACKAGE=RES40\n";
  source += "\n*NETLIST\n";
  for (int i = 0; i < 40000; ++i) source += "N" + std::to_string(i) + ",2\nR" + std::to_string(i) + ",P,1\n\n";
  std::string path = dir_.Write("big.sdf", source);
  dir_.Write("big.asc", "old");
  ASSERT_TRUE(Convert(path));
  EXPECT_EQ(outcome_.stats.parts, 40000u);
  EXPECT_EQ(outcome_.stats.nets, 40000u);
  EXPECT_EQ(ReadFile(dir_.Path("big.asc")), korvane::test::ConvertText(source));
}

}  // namespace
