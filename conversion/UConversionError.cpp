#include "UConversionError.h"

#include <cstdint>
#include <utility>

namespace korvane {

ConversionError::ConversionError(ConversionErrorKind kind, std::string text,
                                 std::string detail, std::size_t line)
    : std::runtime_error(text),
      kind_(kind),
      text_(std::move(text)),
      detail_(std::move(detail)),
      line_(line) {}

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
