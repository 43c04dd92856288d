#include "UConversionError.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

namespace korvane {

namespace {

struct KindEntry {
  ConversionErrorKind kind;
  ErrorSubject subject;
  const char* text;         // Windows-1252
  const char* detail;       // UTF-8; for the netlist's content only
  const char* detailAtEnd;  // the same when the file ended first
};

// Every kind of error, in the order of the enumeration: its subject and the
// short text the program has always given it.
constexpr KindEntry kKinds[] = {
    {ConversionErrorKind::PartWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir",
     "ligne de composant sans virgule", "fin du fichier avant \xC2\xAB *NETLIST \xC2\xBB"},
    {ConversionErrorKind::PartWithOneComma, ErrorSubject::Netlist, "Copie \xE0 revoir 2",
     "ligne de composant avec une seule virgule", nullptr},
    {ConversionErrorKind::PartWithoutPackage, ErrorSubject::Netlist, "Copie \xE0 revoir 3",
     "ligne de composant sans \xC2\xAB PACKAGE= \xC2\xBB", nullptr},
    {ConversionErrorKind::NetHeaderWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir 4",
     "en-t\xC3\xAAte de net sans virgule", nullptr},
    {ConversionErrorKind::PinWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir 5",
     "ligne de broche sans virgule", "fin du fichier avant la ligne vide qui termine le dernier net"},
    {ConversionErrorKind::MissingPartList, ErrorSubject::Netlist, "Bad file type",
     "aucune ligne \xC2\xAB *PARTLIST \xC2\xBB",
     "fin du fichier avant \xC2\xAB *PARTLIST \xC2\xBB : ce n'est pas une netlist SDF d'ISIS"},
    {ConversionErrorKind::MissingNetList, ErrorSubject::Netlist, "Bad file type2",
     "aucune ligne \xC2\xAB *NETLIST \xC2\xBB apr\xC3\xA8s la liste des composants",
     "fin du fichier avant \xC2\xAB *NETLIST \xC2\xBB"},
    {ConversionErrorKind::ReadPastEnd, ErrorSubject::Netlist, "List index out of bounds",
     "lecture au-del\xC3\xA0 de la fin du fichier", nullptr},
    {ConversionErrorKind::SourceNotOpened, ErrorSubject::Source, "Cannot open file", nullptr, nullptr},
    {ConversionErrorKind::SourceNotAFile, ErrorSubject::Source, "Not a file", nullptr, nullptr},
    {ConversionErrorKind::SourceNotRead, ErrorSubject::Source, "Read error", nullptr, nullptr},
    {ConversionErrorKind::DestinationNotWritten, ErrorSubject::Destination, "Write error", nullptr, nullptr},
    {ConversionErrorKind::OutOfMemory, ErrorSubject::Program, "Out of memory", nullptr, nullptr},
    {ConversionErrorKind::CollatorMissing, ErrorSubject::Program, "Collator", nullptr, nullptr},
    {ConversionErrorKind::ComparisonFailed, ErrorSubject::Program, "CompareStringA", nullptr, nullptr},
    {ConversionErrorKind::Unexpected, ErrorSubject::Program, "", nullptr, nullptr},
    {ConversionErrorKind::StrictWarnings, ErrorSubject::Warnings, "Warnings", nullptr, nullptr},
    {ConversionErrorKind::FootprintTableRow, ErrorSubject::FootprintTable, "Bad footprint table", nullptr, nullptr},
    {ConversionErrorKind::FootprintTableNotRead, ErrorSubject::FootprintTable, "Cannot read footprint table",
     nullptr, nullptr},
};

constexpr bool InEnumerationOrder() {
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    if (static_cast<std::size_t>(kKinds[k].kind) != k) return false;
  }
  return static_cast<std::size_t>(ConversionErrorKind::FootprintTableNotRead) + 1 == std::size(kKinds);
}
static_assert(InEnumerationOrder(), "one row per kind, in the enumeration's order");

const KindEntry& EntryOf(ConversionErrorKind kind) noexcept { return kKinds[static_cast<std::size_t>(kind)]; }

std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

ErrorSubject SubjectOf(ConversionErrorKind kind) noexcept { return EntryOf(kind).subject; }

std::string_view LegacyText(ConversionErrorKind kind) noexcept { return EntryOf(kind).text; }

std::string_view NetlistDetail(ConversionErrorKind kind) noexcept { return OrEmpty(EntryOf(kind).detail); }

std::string_view NetlistDetailAtEnd(ConversionErrorKind kind) noexcept {
  const KindEntry& entry = EntryOf(kind);
  if (entry.subject != ErrorSubject::Netlist) return {};
  return entry.detailAtEnd ? entry.detailAtEnd : "fin du fichier inattendue";
}

ConversionError::ConversionError(ConversionErrorKind kind, std::string detail, ErrorPlace place)
    : std::runtime_error(kind == ConversionErrorKind::Unexpected ? detail : std::string(LegacyText(kind))),
      kind_(kind),
      text_(std::runtime_error::what()),
      detail_(std::move(detail)),
      place_(std::move(place)) {}

ConversionError CurrentExceptionAsError() {
  try {
    throw;
  } catch (const ConversionError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return ConversionError(ConversionErrorKind::OutOfMemory, "m\xC3\xA9moire insuffisante");
  } catch (const std::exception& error) {
    return ConversionError(ConversionErrorKind::Unexpected, error.what());
  }
}

void ThrowRecordError(const RecordFault& fault) {
  throw ConversionError(fault.kind, std::string(NetlistDetail(fault.kind)), {.excerpt = QuoteLine(fault.record)});
}

namespace {

// Windows-1252 bytes 0x80 to 0x9F as Unicode; 0 where the code page has no
// character. The bytes above are Latin-1.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || text.size() - at < length) return 0;
  // The second byte's range keeps out overlong forms, surrogates and values
  // past U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string QuoteLine(std::string_view line) {
  // A file is either Windows-1252 or UTF-8: the characters shown decide.
  bool utf8 = true;
  for (std::size_t at = 0, shown = 0; at < line.size() && shown < kQuoteLimit; ++shown) {
    std::size_t length = Utf8Length(line, at);
    if (length == 0) {
      utf8 = false;
      break;
    }
    at += length;
  }

  std::string out;
  std::size_t at = 0;
  for (std::size_t shown = 0; at < line.size() && shown < kQuoteLimit; ++shown) {
    auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(out, byte);
      ++at;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
    } else if (utf8) {
      std::size_t length = Utf8Length(line, at);
      bool c1Control = byte == 0xC2 && static_cast<unsigned char>(line[at + 1]) < 0xA0;
      for (std::size_t k = 0; k < length; ++k) {
        if (c1Control) {
          AppendEscaped(out, static_cast<unsigned char>(line[at + k]));
        } else {
          out += line[at + k];
        }
      }
      at += length;
    } else {
      std::uint32_t c = byte >= 0xA0 ? byte : kCp1252High[byte - 0x80];
      if (c == 0) {
        AppendEscaped(out, byte);
      } else {
        AppendUtf8(out, c);
      }
      ++at;
    }
  }
  if (at < line.size()) out += "\xE2\x80\xA6";
  return out;
}

std::string ShownName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    auto byte = static_cast<unsigned char>(name[at]);
    std::size_t length = Utf8Length(name, at);
    bool c1Control = byte == 0xC2 && length == 2 && static_cast<unsigned char>(name[at + 1]) < 0xA0;
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (length == 0 || byte < 0x20 || byte == 0x7F || c1Control) {
      // A C1 control is escaped byte by byte, as QuoteLine does.
      for (std::size_t k = 0; k < (c1Control ? 2 : 1); ++k) {
        AppendEscaped(out, static_cast<unsigned char>(name[at + k]));
      }
      at += c1Control ? 2 : 1;
      continue;
    } else {
      out.append(name.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace korvane
