// Patterns as the converter expands them where cmd leaves them to it: the
// matching rules as a table, then the expansion over a folder of files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UFilePattern.h"

namespace {

// Every row is checked even after one fails, since EXPECT_EQ does not stop the test. Both strings
// are plain names without a separator; folders are left to the expansion test below.
TEST(FilePattern, Matches) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
    const char* why;
  };
  const Row rows[] = {
      {"*.sdf", "alim.sdf", true, "a star takes any run"},
      {"*.sdf", "ALIM.SDF", true, "letter case ignored, as Windows names"},
      {"*.sdf", "alim.sdf.bak", false, "the end must match"},
      {"*.sdf", ".hidden.sdf", false, "a leading dot is not matched by a star"},
      {".*.sdf", ".hidden.sdf", true, "unless the pattern begins with one"},
      {"a?.sdf", "a1.sdf", true, "a question mark takes one character"},
      {"a?.sdf", "a.sdf", false, "exactly one"},
      {"a?.sdf", "aé.sdf", true, "a character, not a byte"},
      {"*É*", "café", true, "case ignored beyond ASCII"},
      {"[ab]*.sdf", "board.sdf", true, "a set"},
      {"[!ab]*.sdf", "board.sdf", false, "a negated set"},
      {"[^ab]*.sdf", "carte.sdf", true, "^ negates too"},
      {"carte[0-9].sdf", "carte7.sdf", true, "a range"},
      {"carte[0-9].sdf", "carteX.sdf", false, "outside the range"},
      {"[]]x", "]x", true, "a ] first in a set is a character"},
      {"[v2.sdf", "[v2.sdf", true, "an unclosed [ is itself"},
      {"*a*b*c", "xxaybbzc", true, "stars back off"},
      {"*a*b*c", "xxaybbzd", false, "and give up"},
      {"", "", true, "empty matches empty"},
  };
  for (const Row& row : rows) {
    // All rows share one EXPECT_EQ, so the trace is what tells which of them failed. It lasts
    // until the end of the iteration.
    SCOPED_TRACE(std::string(row.pattern) + " / " + row.name + " (" + row.why + ")");
    EXPECT_EQ(korvane::MatchesPattern(row.pattern, row.name), row.matches);
  }
}

TEST(FilePattern, Expands) {
  korvane::test::ScratchDir dir;
  // Near misses are included: a10.sdf has one character too many for a?.sdf, and vide holds no
  // .sdf at all.
  for (const char* name : {"a1.sdf", "B2.SDF", "a10.sdf", "notes.txt", "[v2]carte.sdf", "cartes/x.sdf",
                           "cartes/y.sdf", "cartes2/z.sdf", "vide/readme"}) {
    // Write opens a stream, which creates no folders, so the parent must exist first. For a
    // top-level name that is the scratch folder itself, and the call changes nothing.
    std::filesystem::create_directories(std::filesystem::path(dir.Path(name)).parent_path());
    dir.Write(name, "x");
  }
  const std::string root = dir.path() + "/";
  struct Row {
    std::string pattern;
    // Compared as a vector, so order and duplicates count.
    std::vector<std::string> found;  // below the folder
    const char* why;
  };
  // The first row fixes the order: "[" sorts before "a" but after "A", so names compare as lower
  // case. By plain bytes B2.SDF would come first.
  const Row rows[] = {
      {"*.sdf", {"[v2]carte.sdf", "a1.sdf", "a10.sdf", "B2.SDF"}, "sorted, letter case aside"},
      {"a?.sdf", {"a1.sdf"}, "one character"},
      {"cartes/*.sdf", {"cartes/x.sdf", "cartes/y.sdf"}, "in a folder"},
      {"cartes*/*.sdf", {"cartes/x.sdf", "cartes/y.sdf", "cartes2/z.sdf"}, "a pattern for the folder"},
      {"*/", {"cartes/", "cartes2/", "vide/"}, "a final separator wants folders"},
      {"*.xyz", {}, "nothing"},
      {"vide/*.sdf", {}, "nothing in a folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern + " (" + row.why + ")");
    std::vector<std::string> expected;
    // Results must keep the folder prefix exactly as the pattern gave it.
    for (const std::string& name : row.found) expected.push_back(root + name);
    EXPECT_EQ(korvane::ExpandPattern(root + row.pattern), expected);
  }
  // Here the brackets are literal: read as a set, [v2]carte.sdf would want vcarte.sdf or
  // 2carte.sdf, and neither was written.
  EXPECT_TRUE(korvane::PathExists(root + "[v2]carte.sdf"));
  EXPECT_FALSE(korvane::PathExists(root + "[v3]carte.sdf"));
}

}  // namespace
