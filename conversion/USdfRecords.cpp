/*
 * Holds the out-of-line parts of record splitting: three functions that always throw a RecordFault
 * carrying the offending line, and a lookup that sorts a record's type code. The inline splitters
 * in the header call the error functions when a comma or the package key is not found.
 */
#include "USdfRecords.h"

#include <array>

#include "UConversionError.h"

namespace korvane {

void PartRecordError(std::string_view line, std::size_t first, std::size_t second) {
  // SplitPartRecord passes npos for second whenever first is npos, so first must be tested first.
  // "R1" stops here, "R1,RES" at the next test, and "R1,RES,9k1" reaches the package error.
  if (first == std::string_view::npos) throw RecordFault(ConversionErrorKind::PartWithoutComma, line);
  if (second == std::string_view::npos) throw RecordFault(ConversionErrorKind::PartWithOneComma, line);
  throw RecordFault(ConversionErrorKind::PartWithoutPackage, line);
}

void NetHeaderError(std::string_view line) { throw RecordFault(ConversionErrorKind::NetHeaderWithoutComma, line); }

void NetRecordError(std::string_view line) { throw RecordFault(ConversionErrorKind::PinWithoutComma, line); }

// The comparison is exact and case-sensitive: "ps", "PS " and an empty code all give Unknown.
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
