#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "UText.h"

namespace korvane {

// Why a conversion stopped: one kind per cause. The window shows one fixed
// message for all of them but a bad footprint table; the headless converter
// explains each.
enum class ConversionErrorKind {
  // The netlist's content: a record or a section it lacks.
  PartWithoutComma,       // a part record without a comma
  PartWithOneComma,       // a part record with one comma only
  PartWithoutPackage,     // a part record without "PACKAGE="
  NetHeaderWithoutComma,  // a net header without a comma
  PinWithoutComma,        // a pin record without a comma
  MissingPartList,        // no "*PARTLIST" line
  MissingNetList,         // no "*NETLIST" line after the part list
  ReadPastEnd,            // a line wanted after the end marker
  // The source.
  SourceNotOpened,  // it cannot be opened
  SourceNotAFile,   // a folder, a device, a pipe
  SourceNotRead,    // a read failed once it was open
  // The destination cannot be written.
  DestinationNotWritten,
  // The program's own means.
  OutOfMemory,
  CollatorMissing,   // no pin order at all for the user's locale
  ComparisonFailed,  // the system refused to compare two pins
  ResourceRefused,   // the system refused a resource (std::system_error)
  Unexpected,        // any other exception, its own text kept
  // The netlist checks warned and the caller asked for no warnings.
  StrictWarnings,
  // A footprint table.
  FootprintTableRow,         // a row it cannot take
  FootprintTableNotRead,     // the file cannot be read
};

// What a kind of error is about.
enum class ErrorSubject { Netlist, Source, Destination, Program, Warnings, FootprintTable };
ErrorSubject SubjectOf(ConversionErrorKind kind) noexcept;

// The program's own short text for `kind`, in Windows-1252 bytes ("Copie
// \xE0 revoir 2", "Bad file type", ...): what the window's users never see,
// and what -v adds to the converter's messages. Empty for Unexpected, whose
// text is the exception's.
std::string_view LegacyText(ConversionErrorKind kind) noexcept;

// The French UTF-8 explanation of a record or section the netlist lacks,
// when the failure stands at a line, and when the file ended first (the end
// of the file has no line of its own).
std::string_view NetlistDetail(ConversionErrorKind kind) noexcept;
std::string_view NetlistDetailAtEnd(ConversionErrorKind kind) noexcept;

// Where a failure stands: `file` names the file it is about when that is not
// the netlist (a footprint table), `line` is that file's 1-based line (0 when
// the failure has no line, such as a file that cannot be opened), `excerpt`
// the offending line as a terminal may show it (see QuoteLine), empty when
// the failure is not about one line.
struct ErrorPlace {
  std::string file = {};
  std::size_t line = 0;
  std::string excerpt = {};
};

// Every failure inside a conversion, built whole where it is found.
// `detail` is a French UTF-8 explanation for people reading a terminal;
// text() is LegacyText(kind), or the exception's own text for Unexpected.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(ConversionErrorKind kind, std::string detail, ErrorPlace place = {});

  ConversionErrorKind kind() const noexcept { return kind_; }
  ErrorSubject subject() const noexcept { return SubjectOf(kind_); }
  const std::string& text() const noexcept { return text_; }
  const std::string& detail() const noexcept { return detail_; }
  std::size_t line() const noexcept { return place_.line; }
  const std::string& excerpt() const noexcept { return place_.excerpt; }
  const std::string& file() const noexcept { return place_.file; }

 private:
  ConversionErrorKind kind_;
  std::string text_;
  std::string detail_;
  ErrorPlace place_;
};

// The error for the exception being handled: a ConversionError as it is,
// memory running out as OutOfMemory (with the process's limit, when one was
// set), a resource the system refused (std::system_error) as ResourceRefused
// with the system's cause in French, anything else as Unexpected. Call it
// only inside a catch block.
ConversionError CurrentExceptionAsError();

// A record that lacks a comma or field it needs, as the record splitter
// (USdfRecords.h) finds it: it knows the record, not where the record stands
// in its file. Whoever reads the file turns it into the ConversionError,
// with the line's place; ThrowRecordError() does so for a record on its own.
struct RecordFault : std::exception {
  RecordFault(ConversionErrorKind kind, std::string_view record) noexcept : kind(kind), record(record) {}
  const char* what() const noexcept override { return "record fault"; }
  ConversionErrorKind kind;
  std::string_view record;  // valid as long as the line it was split from
};
[[noreturn]] void ThrowRecordError(const RecordFault& fault);

}  // namespace korvane
