/*
 * Supplies the parts of the record rules that are not inline: the throws that the splitters fall
 * into, the owning copies made from a record's views, and the lookup of type codes.
 */
#include "USdfRecords.h"

#include <array>

#include "UConversionError.h"

namespace korvane {

void PartRecordError(std::string_view line, ConversionErrorKind fault) { throw RecordFault(fault, line); }

UnpackagedPart UnpackagedPartOf(const PartRecord& part, std::size_t line) {
  // Needs a real second comma: were part.second npos, npos + 1 would wrap to 0 and rest would be
  // the whole line.
  std::string_view rest = part.line.substr(part.second + 1);
  return {std::string(part.Reference()), std::string(part.Value()), std::string(rest.substr(0, rest.find(','))),
          line};
}

std::string PartRecord::Package() const {
  std::string written(line.substr(package, packageEnd - package));
  // "PACKAGE=DIL,14,X" has its first comma inside the package, at offset 3, and gives "DIL 14".
  if (std::size_t comma = FirstCommaInPackage(); comma != std::string_view::npos) written[comma] = ' ';
  return written;
}

std::string BuiltInFootprint(std::string_view package) {
  std::string name(package);
  // The rule never lengthens the name, so it can work in the string's own buffer: "DIL08" becomes
  // "DIP08", then "DIP8".
  name.resize(ApplyBuiltInFootprintRule(name.data(), name.size()));
  return name;
}

void NetHeaderError(std::string_view line) { throw RecordFault(ConversionErrorKind::NetHeaderWithoutComma, line); }

void NetRecordError(std::string_view line) { throw RecordFault(ConversionErrorKind::PinWithoutComma, line); }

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
