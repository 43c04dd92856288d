// The Qt window's own rule, as a table: whether it can open at all.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "UKorvaneQt.h"

namespace {

// Puts one table of environment values through korvane::HasGraphicalDisplay and compares each
// answer with the row's opens flag. A null pointer stands for a value that is not set, an empty
// string for one set to nothing, and both are expected to count as absent. Without a platform
// either display is enough; a named platform narrows the answer to what it needs itself.
struct DisplayEnvironmentRow {
  const char* why;
  const char* platform;
  const char* display;
  const char* wayland;
  bool opens;
};

void PrintTo(const DisplayEnvironmentRow& row, std::ostream* out) { *out << row.why; }

class GraphicalDisplay : public ::testing::TestWithParam<DisplayEnvironmentRow> {};

TEST_P(GraphicalDisplay, IsFoundFromTheEnvironment) {
  const DisplayEnvironmentRow& row = GetParam();
  EXPECT_EQ(korvane::HasGraphicalDisplay(row.platform, row.display, row.wayland), row.opens)
      << row.why;
}

// In a list such as "wayland;xcb" one usable entry is enough: ":0" without a Wayland value gives
// true, neither value gives false.
INSTANTIATE_TEST_SUITE_P(
    Rules, GraphicalDisplay,
    ::testing::Values(
        DisplayEnvironmentRow{"nothing set", nullptr, nullptr, nullptr, false},
        DisplayEnvironmentRow{"all empty", "", "", "", false},
        DisplayEnvironmentRow{"X11", nullptr, ":0", nullptr, true},
        DisplayEnvironmentRow{"Wayland", nullptr, nullptr, "wayland-0", true},
        DisplayEnvironmentRow{"xcb asked, no X11", "xcb", nullptr, "wayland-0", false},
        DisplayEnvironmentRow{"xcb asked with an option", "xcb:x=1", ":1", nullptr, true},
        DisplayEnvironmentRow{"wayland asked, no Wayland", "wayland", ":0", nullptr, false},
        DisplayEnvironmentRow{"wayland variant", "wayland-egl", nullptr, "w", true},
        DisplayEnvironmentRow{"fallback list", "wayland;xcb", ":0", nullptr, true},
        DisplayEnvironmentRow{"fallback list, neither", "wayland;xcb", nullptr, nullptr, false},
        DisplayEnvironmentRow{"offscreen needs none", "offscreen", nullptr, nullptr, true},
        DisplayEnvironmentRow{"vnc needs none", "vnc", nullptr, nullptr, true}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
