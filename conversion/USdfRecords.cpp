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

constexpr std::string_view kPackageKey = "PACKAGE=";

}  // namespace

PartRecord SplitPartRecord(std::string_view line) {
  PartRecord part;
  part.line = line;
  part.first = line.find(',');
  if (part.first == std::string_view::npos) {
    RecordError(kPartNoComma, "ligne de composant sans virgule", line);
  }
  part.second = line.find(',', part.first + 1);
  if (part.second == std::string_view::npos) {
    RecordError(kPartOneComma, "ligne de composant avec une seule virgule", line);
  }
  std::size_t key = line.find(kPackageKey);
  if (key == std::string_view::npos) {
    RecordError(kPartNoPackage, "ligne de composant sans « PACKAGE= »", line);
  }
  part.package = key + kPackageKey.size();
  // The record's first comma counts as a space: it never ends the package,
  // even when "PACKAGE=" stands in the first field.
  std::size_t stop = line.find(',', part.package);
  if (stop == part.first) stop = part.second;
  part.packageEnd = stop == std::string_view::npos ? line.size() : stop;
  return part;
}

NetHeader SplitNetHeader(std::string_view line) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) RecordError(kNetNoComma, "en-tête de net sans virgule", line);
  return {line, comma};
}

NetRecord SplitNetRecord(std::string_view line) {
  std::size_t first = line.find(',');
  if (first == std::string_view::npos) RecordError(kPinNoComma, "ligne de broche sans virgule", line);
  return {line, first, line.find(',', first + 1)};
}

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
