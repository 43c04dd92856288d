#pragma once

// The PADS netlist a conversion writes, built from its body lines, for the
// tests' expected texts. The header is spelt out here once rather than taken
// from the converter, so that a fault in the converter's own spelling shows.

#include <string>
#include <string_view>
#include <vector>

namespace korvane::test {

// The lines every destination begins with, CR LF included.
inline constexpr std::string_view kPadsHead = "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n";

// The destination text for these body lines: the head, the lines, "*END*",
// every line ended by CR LF.
inline std::string Pads(const std::vector<std::string>& body) {
  std::string text(kPadsHead);
  for (const std::string& line : body) text += line + "\r\n";
  return text + "*END*\r\n";
}

}  // namespace korvane::test
