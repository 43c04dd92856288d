#pragma once

// The records of an ISIS netlist, split once. The converter writes its lines
// from these fields and the netlist checks read the same fields: no record
// is split twice. Splitting throws a RecordFault (UConversionError.h) when
// a line lacks a comma it needs; the converter, which knows the line, makes
// the error of it.

#include <cstddef>
#include <string_view>

namespace korvane {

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
};
// The three record errors of a part record, in the order they are looked for.
[[noreturn]] void PartRecordError(std::string_view line, std::size_t first, std::size_t second);
inline PartRecord SplitPartRecord(std::string_view line) {
  constexpr std::string_view kPackageKey = "PACKAGE=";
  PartRecord part;
  part.line = line;
  part.first = line.find(',');
  part.second = part.first == std::string_view::npos ? part.first : line.find(',', part.first + 1);
  std::size_t key = part.second == std::string_view::npos ? part.second : line.find(kPackageKey);
  if (key == std::string_view::npos) PartRecordError(line, part.first, part.second);
  part.package = key + kPackageKey.size();
  // The record's first comma counts as a space: it never ends the package,
  // even when "PACKAGE=" stands in the first field.
  std::size_t stop = line.find(',', part.package);
  if (stop == part.first) stop = part.second;
  part.packageEnd = stop == std::string_view::npos ? line.size() : stop;
  return part;
}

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
