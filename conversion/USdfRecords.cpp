#include "USdfRecords.h"

#include <array>

#include "UConversionError.h"

namespace korvane {

namespace {

[[noreturn]] void RecordError(const char* text, const char* detail, std::string_view line) {
  ConversionError error(ConversionErrorKind::Record, text, detail);
  error.setExcerpt(QuoteLine(line));
  throw error;
}

}  // namespace

void PartRecordError(std::string_view line, std::size_t first, std::size_t second) {
  if (first == std::string_view::npos) RecordError(kPartNoComma, "ligne de composant sans virgule", line);
  if (second == std::string_view::npos) {
    RecordError(kPartOneComma, "ligne de composant avec une seule virgule", line);
  }
  RecordError(kPartNoPackage, "ligne de composant sans « PACKAGE= »", line);
}

void NetHeaderError(std::string_view line) { RecordError(kNetNoComma, "en-tête de net sans virgule", line); }

void NetRecordError(std::string_view line) { RecordError(kPinNoComma, "ligne de broche sans virgule", line); }

RecordType TypeOfCode(std::string_view code) {
  static constexpr std::array<std::string_view, 8> kPins = {"PS", "IP", "OP", "IO", "TS", "OE", "OC", "PP"};
  static constexpr std::array<std::string_view, 8> kTerminals = {"GT", "IT", "OT", "BT", "PT", "PR", "LBL", "MOD"};
  for (std::string_view pin : kPins) {
    if (code == pin) return RecordType::Pin;
  }
  for (std::string_view terminal : kTerminals) {
    if (code == terminal) return RecordType::Terminal;
  }
  return RecordType::Unknown;
}

}  // namespace korvane
