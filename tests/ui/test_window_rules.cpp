// The window's small rules, as tables.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "UWindowRules.h"

namespace {

// Holds the window's path and text rules to tables of inputs and expected results, with no window
// opened. A row struct carries one case, a TEST_P body feeds it to a korvane function, and
// INSTANTIATE_TEST_SUITE_P turns the table into separate tests. The last tests stand outside that
// scheme: they check single calls or loop over a small local table. The rows share no state, so a
// new case is one more row.
struct TitleRow {
  const char* why;
  std::string path;
  std::string separators;
  std::string title;
};

// GoogleTest finds this overload through the row's own namespace and prints the reason, where it
// would otherwise dump the struct's raw bytes.
void PrintTo(const TitleRow& row, std::ostream* out) { *out << row.why; }

class ApplicationTitle : public ::testing::TestWithParam<TitleRow> {};

TEST_P(ApplicationTitle, FollowsTheProgramFile) {
  const TitleRow& row = GetParam();
  EXPECT_EQ(korvane::ApplicationTitleFromProgramPath(row.path, row.separators), row.title)
      << row.why;
}

// The folder is cut off first, then the name at its first dot, then what follows the first
// character is lowered: "CONVERT.V2.EXE" gives "CONVERT", then "Convert". In "/opt/v1.2/korvane"
// the folder's dot therefore cuts nothing. The tests are named by index because GoogleTest accepts
// only letters, digits and underscores there, and the reasons hold blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, ApplicationTitle,
    ::testing::Values(
        TitleRow{"installed", "/usr/bin/korvane", "/", "korvane"},
        TitleRow{"first kept", "/usr/bin/Korvane", "/", "Korvane"},
        TitleRow{"rest lowered", "/usr/bin/KORVANE", "/", "Korvane"},
        TitleRow{"cut at first dot", "CONVERT.V2.EXE", "\\/:", "Convert"},
        TitleRow{"backslash folder", "C:\\Prog\\KORVANE.EXE", "\\/:", "Korvane"},
        TitleRow{"drive only", "C:KORVANE.EXE", "\\/:", "Korvane"},
        TitleRow{"forward slashes on Windows", "C:/Prog/KORVANE.EXE", "\\/:", "Korvane"},
        TitleRow{"dot in a folder", "/opt/v1.2/korvane", "/", "korvane"},
        TitleRow{"backslash is a name here", "/x/A\\B.c", "/", "A\\b"},
        TitleRow{"beyond ASCII", "/opt/ÉDITEUR", "/", "Éditeur"},
        TitleRow{"beyond ASCII after the first", "/opt/CAFÉ", "/", "Café"},
        TitleRow{"a name that is not UTF-8", "/opt/CAF\xC9", "/", "Caf�"},
        TitleRow{"all extension", "/a/.hidden", "/", ""},
        TitleRow{"one letter", "/a/K.EXE", "/", "K"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Where F1 finds the users' guide: installed at a fixed place from the
// program's folder, whatever that folder is.
struct GuideRow {
  const char* why;
  std::string program;
  // Written with forward slashes even in rows for Windows; the rule picks the joining character
  // from the program's path.
  std::string fromProgram;
  std::string separators;
  std::string guide;
};

void PrintTo(const GuideRow& row, std::ostream* out) { *out << row.why; }

class GuidePath : public ::testing::TestWithParam<GuideRow> {};

TEST_P(GuidePath, FollowsTheProgramsFolder) {
  const GuideRow& row = GetParam();
  EXPECT_EQ(korvane::GuidePathFromProgramPath(row.program, row.fromProgram, row.separators),
            row.guide)
      << row.why;
}

// The program's name is dropped and the rest is joined as text, so ".." stays in the result. A
// slash in the relative part follows the program's path: after "C:\\K\\" the part "doc/guide.html"
// becomes "doc\\guide.html", after "C:/Korvane/" it stays. A colon ends a folder but never joins
// two: "C:korvane.exe" gives "C:doc\\guide.html".
INSTANTIATE_TEST_SUITE_P(
    Rules, GuidePath,
    ::testing::Values(
        GuideRow{"Debian package", "/usr/bin/korvane", "../share/doc/korvane/guide-korvane.html",
                 "/", "/usr/bin/../share/doc/korvane/guide-korvane.html"},
        GuideRow{"installed on Windows", "C:\\Program Files\\Korvane\\korvane.exe",
                 "guide-korvane.html", "\\/:", "C:\\Program Files\\Korvane\\guide-korvane.html"},
        GuideRow{"Windows folders joined as the program's path joins them",
                 "C:/Korvane/korvane.exe", "doc/guide.html", "\\/:", "C:/Korvane/doc/guide.html"},
        GuideRow{"Windows folders joined with a backslash", "C:\\K\\korvane.exe",
                 "doc/guide.html", "\\/:", "C:\\K\\doc\\guide.html"},
        GuideRow{"drive only", "C:korvane.exe", "doc/guide.html", "\\/:", "C:doc\\guide.html"},
        GuideRow{"bare name", "korvane", "../g.html", "/", "../g.html"},
        GuideRow{"not UTF-8 kept as bytes", "/opt/caf\xE9/korvane", "g.html", "/",
                 "/opt/caf\xE9/g.html"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(Rules, TheBuildsGuideIsAnHtmlFile) {
  // Only the end is checked, since the folders before it differ from one kind of installation to
  // another, as the table above shows.
  EXPECT_TRUE(korvane::kGuideFromProgram.ends_with("guide-korvane.html"));
}

struct ExtensionRow {
  const char* why;
  std::string path;
  bool sdf;
};

void PrintTo(const ExtensionRow& row, std::ostream* out) { *out << row.why; }

class SdfExtension : public ::testing::TestWithParam<ExtensionRow> {};

TEST_P(SdfExtension, IgnoresOnlyAsciiCase) {
  const ExtensionRow& row = GetParam();
  EXPECT_EQ(korvane::HasSdfExtension(row.path), row.sdf) << row.why;
}

// The extension runs from the last dot of the last path component to the very end:
// "/d/alim.sdf.txt" has "txt", "/d.sdf/alim" has none, and a trailing blank is enough to spoil a
// match.
INSTANTIATE_TEST_SUITE_P(
    Rules, SdfExtension,
    ::testing::Values(ExtensionRow{"lower", "/d/alim.sdf", true},
                      ExtensionRow{"upper", "/d/alim.SDF", true},
                      ExtensionRow{"mixed", "/d/alim.sDf", true},
                      ExtensionRow{"only extension", "/d/.sdf", true},
                      ExtensionRow{"other extension", "/d/alim.txt", false},
                      ExtensionRow{"last dot counts", "/d/alim.sdf.txt", false},
                      ExtensionRow{"no extension", "/d/alim", false},
                      ExtensionRow{"dot in a folder", "/d.sdf/alim", false},
                      ExtensionRow{"trailing blank", "/d/alim.sdf ", false},
                      ExtensionRow{"ends with a dot", "/d/alim.", false},
                      // U+017F LATIN SMALL LETTER LONG S folds to "s" under Unicode rules.
                      ExtensionRow{"only A to Z are lowered", "/d/alim.ſdf", false},
                      ExtensionRow{"empty", "", false}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

struct DisplayRow {
  const char* why;
  std::string bytes;
  std::string shown;
};

void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.why; }

// Shares its name with the function under test, so the test body has to write korvane:: to reach
// the function and not its own base class.
class TextForDisplay : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(TextForDisplay, KeepsUtf8AndMarksTheRest) {
  const DisplayRow& row = GetParam();
  EXPECT_EQ(korvane::TextForDisplay(row.bytes), row.shown) << row.why;
}

// A std::string and not a bare literal, because the rows join it with + and two literals cannot be
// added.
const std::string kBad = "�";  // U+FFFD
// A sequence cut short gets one mark for the bytes that began well: E2 80 before "z" gives one.
// Bytes that can begin nothing get one each: E0 cannot be followed by 80, so E0 80 AF gives three.
// A well-formed but unwanted character such as C2 85 gets a single mark for both bytes. Literals
// are split after some escapes because "\x80a" would be read as one longer hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextForDisplay,
    ::testing::Values(
        DisplayRow{"ASCII", "/d/alim.sdf", "/d/alim.sdf"},
        DisplayRow{"UTF-8 of every length", "é…📁", "é…📁"},
        DisplayRow{"Latin-1", "caf\xE9.sdf", "caf" + kBad + ".sdf"},
        DisplayRow{"a cut character at the end", "a\xC3", "a" + kBad},
        DisplayRow{"a cut three-byte character: one mark", "a\xE2\x80z", "a" + kBad + "z"},
        DisplayRow{"a stray continuation byte", "\x80" "a", kBad + "a"},
        DisplayRow{"an overlong form", "\xC0\xAF", kBad + kBad},
        DisplayRow{"an overlong three-byte form", "\xE0\x80\xAF", kBad + kBad + kBad},
        DisplayRow{"a surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
        DisplayRow{"past U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
        DisplayRow{"the largest character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // A name's control characters would break a label's line or reach
        // the toolkit raw.
        DisplayRow{"line feed, tab, escape, DEL", "bad\nname\t\x1b[31m\x7f.sdf",
                   "bad" + kBad + "name" + kBad + kBad + "[31m" + kBad + ".sdf"},
        DisplayRow{"C1 controls and the line and paragraph separators",
                   "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d\xC2\xA0",
                   "a" + kBad + "b" + kBad + "c" + kBad + "d\xC2\xA0"},
        DisplayRow{"empty", "", ""}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(Rules, MessageLinesForDisplay) {
  // Each line feed followed by a carriage return loses the carriage return. In "\n\n\r" the first
  // line feed stands alone and stays, and only the pair after it shrinks.
  EXPECT_EQ(korvane::MessageLinesForDisplay("a :\n\rb\n\rc"), "a :\nb\nc");
  // Only the program's own pair is mended.
  EXPECT_EQ(korvane::MessageLinesForDisplay("a\r\nb\n\n\rc"), "a\r\nb\n\nc");
}

// Long lists of parts without a package: the question and the error box
// name the first twenty and count the rest, so that a box never outgrows
// the screen.
std::vector<korvane::UnpackagedPart> Parts(std::size_t count) {
  std::vector<korvane::UnpackagedPart> parts;
  for (std::size_t i = 1; i <= count; ++i) parts.push_back({"V" + std::to_string(i), "VSINE", "", i + 2});
  return parts;
}

TEST(Rules, LongListsOfPartsWithoutAPackage) {
  // The limit and the two sides of the plural: 20 parts are all named, 21 leave one to count in
  // the singular, 23 leave three in the plural.
  const struct {
    std::size_t count;
    std::string questionEnd, boxEnd;
  } rows[] = {
      {20, "V20 (VSINE). Les laisser de côté et convertir le reste ?",
       "ligne 22 : le composant V20 (VSINE) n'a pas de boîtier (PACKAGE=)"},
      {21, "V20 (VSINE) et 1 autre. Les laisser de côté et convertir le reste ?",
       "\n\r… et 1 autre composant"},
      {23, "V20 (VSINE) et 3 autres. Les laisser de côté et convertir le reste ?",
       "\n\r… et 3 autres composants"},
  };
  const korvane::ConversionError error(korvane::ConversionErrorKind::PartWithoutPackage, "");
  for (const auto& row : rows) {
    // Adds the row's count to any failure message, since the rows share one test.
    SCOPED_TRACE(row.count);
    EXPECT_TRUE(korvane::LeaveOutQuestion(Parts(row.count)).ends_with(row.questionEnd));
    const std::string box = korvane::ConversionFailedMessage(error, Parts(row.count));
    EXPECT_TRUE(box.ends_with(row.boxEnd)) << box;
    // The blank after the name matches the way the box writes a part, "V21 (VSINE)". With 21 or 23
    // parts this one must be counted, not named.
    EXPECT_EQ(box.find("V21 "), std::string::npos);
  }
}

}  // namespace
