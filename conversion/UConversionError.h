#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "UText.h"

namespace korvane {

// Why a conversion stopped. The window shows one fixed message for all of
// them; the headless converter uses the kind to explain the failure.
enum class ConversionErrorKind {
  Record,    // a record line lacks a comma or field it needs
  FileType,  // a section marker is missing
  Source,    // the source cannot be opened or read, or is not a regular file
  Write,     // the destination cannot be written
  Memory,    // memory ran out
  Internal,  // anything else (an index outside a list, ...)
  Warnings,  // the netlist checks warned and the caller asked for no warnings
  FootprintTable,  // the footprint table cannot be read or has a bad row
};

// Every failure inside a conversion. `text` is the program's own short text
// in Windows-1252 bytes ("Copie \xE0 revoir", "Bad file type", ...); `line` is
// the 1-based source line being handled when it stopped (0 when the failure
// has no line, such as a file that cannot be opened); `detail` is a French
// UTF-8 explanation for people reading a terminal; `excerpt` is the offending
// source line as a terminal may show it (see QuoteLine), empty when the
// failure is not about one line. `file` names the file the failure is about
// when it is not the netlist (a footprint table); `line` and `excerpt` are
// then that file's.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(ConversionErrorKind kind, std::string text,
                  std::string detail = {}, std::size_t line = 0);

  ConversionErrorKind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  const std::string& detail() const noexcept { return detail_; }
  std::size_t line() const noexcept { return line_; }
  void setLine(std::size_t line) noexcept { line_ = line; }
  void setDetail(std::string detail) { detail_ = std::move(detail); }
  const std::string& excerpt() const noexcept { return excerpt_; }
  void setExcerpt(std::string excerpt) { excerpt_ = std::move(excerpt); }
  const std::string& file() const noexcept { return file_; }
  void setFile(std::string file) { file_ = std::move(file); }

 private:
  ConversionErrorKind kind_;
  std::string text_;
  std::string detail_;
  std::size_t line_;
  std::string excerpt_;
  std::string file_;
};

// The error texts of the record rewriting (Windows-1252: "\xE0" is "à").
inline constexpr const char* kPartNoComma = "Copie \xE0 revoir";
inline constexpr const char* kPartOneComma = "Copie \xE0 revoir 2";
inline constexpr const char* kPartNoPackage = "Copie \xE0 revoir 3";
inline constexpr const char* kNetNoComma = "Copie \xE0 revoir 4";
inline constexpr const char* kPinNoComma = "Copie \xE0 revoir 5";
inline constexpr const char* kBadFileType = "Bad file type";
inline constexpr const char* kBadFileType2 = "Bad file type2";

}  // namespace korvane
