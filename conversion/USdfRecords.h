#pragma once

// The records of an ISIS netlist, split once, and the rules that read them:
// the section markers, the package as a part line writes it, the built-in
// footprint renaming. The converter writes its lines from these fields, the
// netlist checks and the package listing read the same fields: no record is
// split twice, no rule written twice. Splitting throws a RecordFault
// (UConversionError.h) when a line lacks a comma or field it needs (or,
// for a part record, says so: TrySplitPartRecord); the converter, which
// knows the line, makes the error of it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "UConversionError.h"
#include "UConversionStats.h"
#include "UWordBytes.h"

namespace korvane {

// The lines that open the two sections the conversion reads: the first line
// that contains the marker, anywhere in it.
inline constexpr std::string_view kPartListMarker = "*PARTLIST";
inline constexpr std::string_view kNetListMarker = "*NETLIST";

// "R1,RES,9k1,EID=6,PACKAGE=RES40,PINSWAP="1,2"". The fields are those the
// conversion takes: the reference (to the first comma), the value (to the
// second) and the package, from the first "PACKAGE=" to the next comma
// other than the first one, or to the end of the line.
struct PartRecord {
  std::string_view line;
  std::size_t first = 0;
  std::size_t second = 0;
  std::size_t package = 0;     // just after "PACKAGE="
  std::size_t packageEnd = 0;  // a comma's position, or the line's size

  std::string_view Reference() const { return line.substr(0, first); }
  std::string_view Value() const { return line.substr(first + 1, second - first - 1); }
  // Where the record's first comma stands inside the package, which writes
  // it as a space; npos when it stands outside, as it almost always does.
  std::size_t FirstCommaInPackage() const {
    return package <= first && first < packageEnd ? first - package : std::string_view::npos;
  }
  // The package as the part line writes it, before any renaming.
  std::string Package() const;
};

// Splits a part record. Returns the fault that stops the conversion at it
// (PartWithoutComma, PartWithOneComma, PartWithoutPackage), or nothing.
// A record with its two commas but without "PACKAGE=" still has its
// reference and value; its package is then empty, at the line's end.
inline std::optional<ConversionErrorKind> TrySplitPartRecord(std::string_view line, PartRecord& part) {
  constexpr std::string_view kPackageKey = "PACKAGE=";
  part.line = line;
  part.first = line.find(',');
  if (part.first == std::string_view::npos) return ConversionErrorKind::PartWithoutComma;
  part.second = line.find(',', part.first + 1);
  if (part.second == std::string_view::npos) return ConversionErrorKind::PartWithOneComma;
  std::size_t key = line.find(kPackageKey);
  if (key == std::string_view::npos) {
    part.package = part.packageEnd = line.size();
    return ConversionErrorKind::PartWithoutPackage;
  }
  part.package = key + kPackageKey.size();
  // The record's first comma counts as a space: it never ends the package,
  // even when "PACKAGE=" stands in the first field.
  std::size_t stop = line.find(',', part.package);
  if (stop == part.first) stop = part.second;
  part.packageEnd = stop == std::string_view::npos ? line.size() : stop;
  return std::nullopt;
}
// The part of a record split without its package (PartWithoutPackage), at
// `line`.
UnpackagedPart UnpackagedPartOf(const PartRecord& part, std::size_t line);
// The same, a fault thrown as a RecordFault.
[[noreturn]] void PartRecordError(std::string_view line, ConversionErrorKind fault);
inline PartRecord SplitPartRecord(std::string_view line) {
  PartRecord part;
  if (std::optional<ConversionErrorKind> fault = TrySplitPartRecord(line, part)) PartRecordError(line, *fault);
  return part;
}

// The built-in renaming of a package that no footprint table renames:
// DIL<digit>... becomes DIP<digit>..., then DIP08 and DIP06 lose their
// leading zero. Renames the `size` bytes at `package` in place and returns
// their new size.
inline std::size_t ApplyBuiltInFootprintRule(char* package, std::size_t size) {
  std::string_view name(package, size);
  if (size >= 4 && name.substr(0, 3) == "DIL" && name[3] >= '0' && name[3] <= '9') package[2] = 'P';
  if (name == "DIP08" || name == "DIP06") {
    package[3] = package[4];
    return size - 1;
  }
  return size;
}
// The name the built-in rule gives `package` (the package itself when the
// rule leaves it alone).
std::string BuiltInFootprint(std::string_view package);

// Where a net header would stand, a line holding a "*" anywhere ends the
// net list: a section such as "*GATES,0", or the end of the file. A net
// whose name holds a "*" ends it too (the checks say so).
inline bool EndsNetList(std::string_view line) { return line.find('*') != std::string_view::npos; }

// "VCC,3,CLASS=POWER": a name, then the count of the records that follow,
// then properties.
struct NetHeader {
  std::string_view line;
  std::size_t comma = 0;

  std::string_view Name() const { return line.substr(0, comma); }
  // What stands where the count should: up to the second comma, if any.
  std::string_view CountField() const {
    std::string_view rest = line.substr(comma + 1);
    return rest.substr(0, rest.find(','));
  }
};
// Inline, as the converter splits every net header and pin record: their
// errors are not.
[[noreturn]] void NetHeaderError(std::string_view line);
inline NetHeader SplitNetHeader(std::string_view line) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) NetHeaderError(line);
  return {line, comma};
}

// A record of a net block: a pin "U1,OP,6" (reference, pin type, pin) or a
// terminal "VCC,PT" (name, terminal type), which has no pin field.
struct NetRecord {
  std::string_view line;
  std::size_t first = 0;
  std::size_t second = std::string_view::npos;  // npos for a record of one comma

  bool HasPin() const { return second != std::string_view::npos; }
  std::string_view Reference() const { return line.substr(0, first); }
  std::string_view Type() const {
    return HasPin() ? line.substr(first + 1, second - first - 1) : line.substr(first + 1);
  }
  std::string_view Pin() const { return HasPin() ? line.substr(second + 1) : std::string_view(); }
};
[[noreturn]] void NetRecordError(std::string_view line);
inline NetRecord SplitNetRecord(std::string_view line) {
#ifdef __SSE2__
  // Most records ("U12,PS,3") are 8 to 16 bytes long: both commas are read
  // off one mask of the line's bytes, not found by two calls to the C
  // library's search (measured with callgrind at 1 000 000 parts: 6 % of a
  // conversion's instructions on every generated shape).
  if (line.size() >= 8 && line.size() <= 16) {
    std::uint32_t commas = ByteBits16(line.data(), line.size(), ',');
    if (commas == 0) NetRecordError(line);
    std::uint32_t rest = commas & (commas - 1);
    return {line, static_cast<std::size_t>(std::countr_zero(commas)),
            rest == 0 ? std::string_view::npos : static_cast<std::size_t>(std::countr_zero(rest))};
  }
#endif
  std::size_t first = line.find(',');
  if (first == std::string_view::npos) NetRecordError(line);
  return {line, first, line.find(',', first + 1)};
}

// What a record's type code says it is. ISIS writes pin types (PS, IP, OP,
// IO, TS, OE, OC, PP) on pin records and terminal types (GT, IT, OT, BT, PT,
// PR, LBL, MOD) on terminals; anything else is judged by its shape.
enum class RecordType { Pin, Terminal, Unknown };
RecordType TypeOfCode(std::string_view code);

}  // namespace korvane
