#include "UMarkedLines.h"

#include <string>

#include "UText.h"

namespace korvane {

namespace {

// Why bytes that fail the conversion are no netlist text at all, judged from
// their first kHeadSize bytes (all of them for a shorter file); null when
// they look like text. This explains a failure better than the line it
// stopped at.
const char* NotTextReason(std::string_view head) {
  if (head.empty()) return "fichier vide";
  head = head.substr(0, StreamLineReader::kHeadSize);
  constexpr const char* kUtf16 = "fichier en UTF-16 : enregistrez la netlist en ANSI";
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return kUtf16;
  // UTF-16 without a byte order mark: Latin text leaves every other byte NUL.
  std::size_t pairs = head.size() / 2;
  std::size_t nulAt[2] = {0, 0};
  for (std::size_t k = 0; k < pairs * 2; ++k) {
    if (head[k] == '\0') ++nulAt[k % 2];
  }
  if (pairs >= 2 && ((nulAt[0] == pairs && nulAt[1] == 0) || (nulAt[1] == pairs && nulAt[0] == 0))) {
    return kUtf16;
  }
  if (head.find('\0') != std::string_view::npos) return kNotATextFile;
  return nullptr;
}

}  // namespace

ConversionError MarkedLines::Error(ConversionErrorKind kind, std::string_view line) const {
  // Quoted first: reading the rest of the head may reuse the line's bytes.
  ErrorPlace place;
  if (!markerRead_) place = {.line = LineNumber(), .excerpt = QuoteLine(line)};
  if (const char* reason = NotTextReason(head_())) return ConversionError(kind, reason);
  if (markerRead_) return ConversionError(kind, std::string(NetlistDetailAtEnd(kind)));
  return ConversionError(kind, std::string(NetlistDetail(kind)), std::move(place));
}

}  // namespace korvane
