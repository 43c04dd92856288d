// The Win32 window's own rule, as a table: how its command line splits.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "UKorvaneWin32.h"

namespace {

// Checks how a raw command line is cut into arguments, one table row per rule. Each row pairs a
// line with the exact list expected from korvane::SplitWindowsCommandLine, and a single
// parameterized test compares the two. The rows share no state, so their order affects only the
// generated test names.
struct CommandLineRow {
  const char* why;
  // A std::string, not a pointer, so that a row can carry a NUL inside the line.
  std::string commandLine;
  // In order, with the program's own name first when the line has one.
  std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace.
void PrintTo(const CommandLineRow& row, std::ostream* out) { *out << row.why; }

class WindowsCommandLine : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(WindowsCommandLine, Splits) {
  const CommandLineRow& row = GetParam();
  EXPECT_EQ(korvane::SplitWindowsCommandLine(row.commandLine), row.arguments) << row.why;
}

using Args = std::vector<std::string>;
// Names come from the index (row0, row1), since the descriptions hold spaces; inserting a row
// renumbers those after it. The NUL row passes its length, 7, because a bare literal would stop at
// "k a".
INSTANTIATE_TEST_SUITE_P(
    Rules, WindowsCommandLine,
    ::testing::Values(
        CommandLineRow{"empty", "", Args{}},
        CommandLineRow{"only blanks", " \t ", Args{}},
        CommandLineRow{"plain", "k a b", Args{"k", "a", "b"}},
        CommandLineRow{"runs of blanks and controls", "  k \t\x01\x1f a\r\nb ",
                       Args{"k", "a", "b"}},
        CommandLineRow{"unquoted space splits",
                       "\"C:\\Program Files\\k.exe\" C:\\mes cartes\\alim.sdf",
                       Args{"C:\\Program Files\\k.exe", "C:\\mes", "cartes\\alim.sdf"}},
        CommandLineRow{"quoted space kept", "k \"C:\\mes cartes\\alim.sdf\"",
                       Args{"k", "C:\\mes cartes\\alim.sdf"}},
        CommandLineRow{"quotes join their neighbours", "k a\"b c\"d", Args{"k", "ab cd"}},
        CommandLineRow{"empty quotes inside", "k x\"\"y", Args{"k", "xy"}},
        CommandLineRow{"empty quotes are no argument", "k \"\" x", Args{"k", "x"}},
        CommandLineRow{"empty quotes at the end", "k \"\"", Args{"k"}},
        CommandLineRow{"empty quotes before a word", "k \"\"\"\"x", Args{"k", "x"}},
        CommandLineRow{"quoted blank", "k \" \"", Args{"k", " "}},
        CommandLineRow{"unterminated quote", "k \"a b", Args{"k", "a b"}},
        CommandLineRow{"lone quote at the end ends the list", "k a \"", Args{"k", "a"}},
        CommandLineRow{"no escape character", "k \"a\\\"b c", Args{"k", "a\\b", "c"}},
        CommandLineRow{"bytes above 127 are characters", "k \xE9t\xE9.sdf\xA0x",
                       Args{"k", "\xE9t\xE9.sdf\xA0x"}},
        CommandLineRow{"UTF-8 splits the same", "k \"C:\\été\\a b.sdf\"",
                       Args{"k", "C:\\été\\a b.sdf"}},
        CommandLineRow{"NUL ends the line", std::string("k a\0b c", 7), Args{"k", "a"}}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
