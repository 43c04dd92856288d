// Paths and files: where the result goes, and that a source that is no
// netlist file fails at once and creates nothing. The platforms' own cases are in
// test_files_posix.cpp and test_files_win32.cpp; replacing the destination is
// in tests/replacement/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UPath.h"
#include "UPlatform.h"

namespace {

using korvane::test::Files;
using korvane::test::kGood;
using korvane::test::ScratchDir;

TEST(ChangeExtension, Table) {
  struct Row {
    const char* path;
    const char* ext;
    const char* separators;
    const char* expected;
  };
  const Row rows[] = {
      // Windows separators: "\" and ":" end a component.
      {"C:\\cartes\\alim.sdf", ".asc", "\\:", "C:\\cartes\\alim.asc"},
      {"C:\\cartes\\alim.SDF", ".asc", "\\:", "C:\\cartes\\alim.asc"},
      {"C:\\cartes\\alim.sdf", ".ASC", "\\:", "C:\\cartes\\alim.ASC"},
      {"C:\\d\\alim.", ".asc", "\\:", "C:\\d\\alim.asc"},          // a trailing dot is the extension
      {"C:\\d\\.sdf", ".asc", "\\:", "C:\\d\\.asc"},               // a leading dot: all extension
      {"C:\\a.b\\netlist", ".asc", "\\:", "C:\\a.b\\netlist.asc"}, // a dot in a folder never counts
      {"C:alim", ".asc", "\\:", "C:alim.asc"},                     // the drive colon ends a component
      {"x.tar.gz", ".asc", "\\:", "x.tar.asc"},                    // only the last dot
      {"a/b.c\\d", ".asc", "\\:", "a/b.c\\d.asc"},
      // Here: only "/" separates.
      {"/home/u/alim.sdf", ".asc", "/", "/home/u/alim.asc"},
      {"/home/u.v/netlist", ".asc", "/", "/home/u.v/netlist.asc"},
      {"dir\\a.b", ".asc", "/", "dir\\a.asc"},                     // "\" is a plain character
      {"alim", ".asc", "/", "alim.asc"},
      {"", ".asc", "/", ".asc"},
      {"/d/.sdf", ".asc", "/", "/d/.asc"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::ChangeExtension(row.path, row.ext, row.separators), row.expected)
        << row.path << " with " << row.separators;
  }
}

TEST(FolderAndName, Table) {
  struct Row {
    const char* path;
    const char* separators;
    const char* folder;
    const char* name;
  };
  const Row rows[] = {
      {"C:\\cartes\\alim.sdf", "\\/:", "C:\\cartes\\", "alim.sdf"},
      {"C:alim.sdf", "\\/:", "C:", "alim.sdf"},             // the drive colon ends the folder
      {"C:\\d/e\\", "\\/:", "C:\\d/e\\", ""},               // a folder alone: no name
      {"/home/u/alim.sdf", "/", "/home/u/", "alim.sdf"},
      {"/alim.sdf", "/", "/", "alim.sdf"},                  // the root keeps its separator
      {"a//b", "/", "a//", "b"},
      {"dir\\a.sdf", "/", "", "dir\\a.sdf"},                // "\" is a plain character here
      {"alim.sdf", "/", "", "alim.sdf"},                    // a bare name has no folder
      {"", "/", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::FolderOf(row.path, row.separators), row.folder) << row.path;
    EXPECT_EQ(korvane::NameOf(row.path, row.separators), row.name) << row.path;
  }
}

TEST_F(Files, FailureWithoutDestinationCreatesNothing) {
  std::string source = dir_.Write("n.sdf", "junk\n");
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"n.sdf"});
}

TEST_F(Files, SourcesThatAreNotFilesFailAtOnce) {
  std::filesystem::create_directory(dir_.Path("folder.sdf"));
  for (const std::string& source : {dir_.Path("missing.sdf"), dir_.Path("folder.sdf")}) {
    SCOPED_TRACE(source);
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
  }
}

// Same file after following links, in either direction, or through a hard
// link; never two distinct files, however alike.
TEST(IsSameFile, ComparesFilesNotNames) {
  ScratchDir dir;
  std::string a = dir.Write("a.sdf", kGood);
  std::string twin = dir.Write("twin.sdf", kGood);
  std::filesystem::create_hard_link(a, dir.Path("hard.asc"));
  struct Row {
    std::string first, second;
    bool same;
  };
  const Row rows[] = {
      {a, a, true},
      {a, dir.Path("hard.asc"), true},
      {dir.Path("./a.sdf"), a, true},
      {a, twin, false},
      {a, dir.Path("missing.asc"), false},
      {dir.Path("missing.asc"), dir.Path("missing.asc"), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::IsSameFile(row.first, row.second), row.same) << row.first << " / " << row.second;
  }
}

// File names in messages: whole, but nothing in them may split the line or
// reach the terminal as a control sequence.
TEST(ShownName, Table) {
  struct Row {
    std::string name, shown;
    const char* why;
  };
  const Row rows[] = {
      {"board.sdf", "board.sdf", "plain"},
      {"C:\\d\\alim.sdf", "C:\\d\\alim.sdf", "backslashes stay: Windows paths hold them"},
      {"café 电.sdf", "café 电.sdf", "UTF-8 as it is"},
      {"bad\nname\x1b[31m.sdf", "bad\\nname\\x1b[31m.sdf", "line feed and escape"},
      {"a\tb\rc\x7f", "a\\tb\\x0dc\\x7f", "tab, carriage return, DEL"},
      {"a\xC2\x9B" "1m", "a\\xc2\\x9b1m", "a C1 control (CSI)"},
      {"caf\xE9.sdf", "caf\\xe9.sdf", "a byte of no UTF-8 character"},
      {"\xC3", "\\xc3", "a cut character"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::ShownName(row.name), row.shown) << row.why;
}

}  // namespace
