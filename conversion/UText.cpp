/*
 * Converts text between Windows-1252 and UTF-8, lowers its case, and renders lines and names with
 * their control characters escaped. The UTF-8 readers here step through text with DecodeUtf8,
 * moving on by the length it returns. A length of 0 means malformed input, and each caller answers
 * it differently: IsUtf8 and Utf8ToWindows1252 give up, QuoteLine rereads the line as
 * Windows-1252, ShownName escapes the byte, LowerCaseText copies the broken bytes through.
 * AppendUtf8 is the way back from a code point to bytes. No state is kept between calls; the
 * tables are constant.
 */
#include "UText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace korvane {

namespace {

// Windows-1252 bytes 0x80 to 0x9F as Unicode; 0 where the code page has no
// character. The bytes above are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// A C1 control (U+0080 to U+009F) as UTF-8: 0xC2 then 0x80 to 0x9F.
bool IsC1Control(std::string_view text, std::size_t at, std::size_t length) {
  // `length` must come from DecodeUtf8 at the same position. Testing it first keeps text[at + 1]
  // inside the view, and a decoded second byte is already known to be 0x80 or more.
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

// Unicode's simple lowercase mappings (UnicodeData.txt, Unicode 14) as
// Windows lowers text (CharLowerBuffW, which the window framework's title
// rule uses): the titlecase digraphs (U+01C5...), capital sharp s, the
// capital theta symbol, dotted capital I and the Ohm, Kelvin and Angstrom
// signs stay as they are. As runs: every `step`-th character from `first` to
// `last` maps to itself plus `delta`. Sorted, without overlaps.
struct LowerCaseRun {
  char32_t first;
  char32_t last;
  // Signed, as some lowercase letters stand below their capital: U+0178 with -121 gives U+00FF.
  std::int32_t delta;
  // 2 for blocks where capitals and small letters alternate: the run from U+0100 changes U+0100
  // and U+0102 but leaves U+0101, which is already lowercase.
  std::int32_t step;
};
// A new run must go in at its sorted place: LowerCase searches by halves on `last` and looks at a
// single run.
constexpr LowerCaseRun kLowerCaseRuns[] = {
    {0x0041, 0x005A, 32, 1}, {0x00C0, 0x00D6, 32, 1}, {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2}, {0x0132, 0x0136, 1, 2}, {0x0139, 0x0147, 1, 2}, {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1}, {0x0179, 0x017D, 1, 2}, {0x0181, 0x0181, 210, 1},
    {0x0182, 0x0184, 1, 2}, {0x0186, 0x0186, 206, 1}, {0x0187, 0x0187, 1, 1},
    {0x0189, 0x018A, 205, 1}, {0x018B, 0x018B, 1, 1}, {0x018E, 0x018E, 79, 1},
    {0x018F, 0x018F, 202, 1}, {0x0190, 0x0190, 203, 1}, {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 205, 1}, {0x0194, 0x0194, 207, 1}, {0x0196, 0x0196, 211, 1},
    {0x0197, 0x0197, 209, 1}, {0x0198, 0x0198, 1, 1}, {0x019C, 0x019C, 211, 1},
    {0x019D, 0x019D, 213, 1}, {0x019F, 0x019F, 214, 1}, {0x01A0, 0x01A4, 1, 2},
    {0x01A6, 0x01A6, 218, 1}, {0x01A7, 0x01A7, 1, 1}, {0x01A9, 0x01A9, 218, 1},
    {0x01AC, 0x01AC, 1, 1}, {0x01AE, 0x01AE, 218, 1}, {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 217, 1}, {0x01B3, 0x01B5, 1, 2}, {0x01B7, 0x01B7, 219, 1},
    {0x01B8, 0x01B8, 1, 1}, {0x01BC, 0x01BC, 1, 1}, {0x01C4, 0x01C4, 2, 1}, {0x01C7, 0x01C7, 2, 1},
    {0x01CA, 0x01CA, 2, 1}, {0x01CD, 0x01DB, 1, 2}, {0x01DE, 0x01EE, 1, 2}, {0x01F1, 0x01F1, 2, 1},
    {0x01F4, 0x01F4, 1, 1}, {0x01F6, 0x01F6, -97, 1}, {0x01F7, 0x01F7, -56, 1},
    {0x01F8, 0x021E, 1, 2}, {0x0220, 0x0220, -130, 1}, {0x0222, 0x0232, 1, 2},
    {0x023A, 0x023A, 10795, 1}, {0x023B, 0x023B, 1, 1}, {0x023D, 0x023D, -163, 1},
    {0x023E, 0x023E, 10792, 1}, {0x0241, 0x0241, 1, 1}, {0x0243, 0x0243, -195, 1},
    {0x0244, 0x0244, 69, 1}, {0x0245, 0x0245, 71, 1}, {0x0246, 0x024E, 1, 2},
    {0x0370, 0x0372, 1, 2}, {0x0376, 0x0376, 1, 1}, {0x037F, 0x037F, 116, 1},
    {0x0386, 0x0386, 38, 1}, {0x0388, 0x038A, 37, 1}, {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1}, {0x0391, 0x03A1, 32, 1}, {0x03A3, 0x03AB, 32, 1},
    {0x03CF, 0x03CF, 8, 1}, {0x03D8, 0x03EE, 1, 2}, {0x03F7, 0x03F7, 1, 1}, {0x03F9, 0x03F9, -7, 1},
    {0x03FA, 0x03FA, 1, 1}, {0x03FD, 0x03FF, -130, 1}, {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1}, {0x0460, 0x0480, 1, 2}, {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1}, {0x04C1, 0x04CD, 1, 2}, {0x04D0, 0x052E, 1, 2},
    {0x0531, 0x0556, 48, 1}, {0x10A0, 0x10C5, 7264, 1}, {0x10C7, 0x10C7, 7264, 1},
    {0x10CD, 0x10CD, 7264, 1}, {0x13A0, 0x13EF, 38864, 1}, {0x13F0, 0x13F5, 8, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1EA0, 0x1EFE, 1, 2}, {0x1F08, 0x1F0F, -8, 1}, {0x1F18, 0x1F1D, -8, 1},
    {0x1F28, 0x1F2F, -8, 1}, {0x1F38, 0x1F3F, -8, 1}, {0x1F48, 0x1F4D, -8, 1},
    {0x1F59, 0x1F5F, -8, 2}, {0x1F68, 0x1F6F, -8, 1}, {0x1F88, 0x1F8F, -8, 1},
    {0x1F98, 0x1F9F, -8, 1}, {0x1FA8, 0x1FAF, -8, 1}, {0x1FB8, 0x1FB9, -8, 1},
    {0x1FBA, 0x1FBB, -74, 1}, {0x1FBC, 0x1FBC, -9, 1}, {0x1FC8, 0x1FCB, -86, 1},
    {0x1FCC, 0x1FCC, -9, 1}, {0x1FD8, 0x1FD9, -8, 1}, {0x1FDA, 0x1FDB, -100, 1},
    {0x1FE8, 0x1FE9, -8, 1}, {0x1FEA, 0x1FEB, -112, 1}, {0x1FEC, 0x1FEC, -7, 1},
    {0x1FF8, 0x1FF9, -128, 1}, {0x1FFA, 0x1FFB, -126, 1}, {0x1FFC, 0x1FFC, -9, 1},
    {0x2132, 0x2132, 28, 1}, {0x2160, 0x216F, 16, 1}, {0x2183, 0x2183, 1, 1},
    {0x24B6, 0x24CF, 26, 1}, {0x2C00, 0x2C2F, 48, 1}, {0x2C60, 0x2C60, 1, 1},
    {0x2C62, 0x2C62, -10743, 1}, {0x2C63, 0x2C63, -3814, 1}, {0x2C64, 0x2C64, -10727, 1},
    {0x2C67, 0x2C6B, 1, 2}, {0x2C6D, 0x2C6D, -10780, 1}, {0x2C6E, 0x2C6E, -10749, 1},
    {0x2C6F, 0x2C6F, -10783, 1}, {0x2C70, 0x2C70, -10782, 1}, {0x2C72, 0x2C72, 1, 1},
    {0x2C75, 0x2C75, 1, 1}, {0x2C7E, 0x2C7F, -10815, 1}, {0x2C80, 0x2CE2, 1, 2},
    {0x2CEB, 0x2CED, 1, 2}, {0x2CF2, 0x2CF2, 1, 1}, {0xA640, 0xA66C, 1, 2}, {0xA680, 0xA69A, 1, 2},
    {0xA722, 0xA72E, 1, 2}, {0xA732, 0xA76E, 1, 2}, {0xA779, 0xA77B, 1, 2},
    {0xA77D, 0xA77D, -35332, 1}, {0xA77E, 0xA786, 1, 2}, {0xA78B, 0xA78B, 1, 1},
    {0xA78D, 0xA78D, -42280, 1}, {0xA790, 0xA792, 1, 2}, {0xA796, 0xA7A8, 1, 2},
    {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1}, {0xA7AC, 0xA7AC, -42315, 1},
    {0xA7AD, 0xA7AD, -42305, 1}, {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1},
    {0xA7B1, 0xA7B1, -42282, 1}, {0xA7B2, 0xA7B2, -42261, 1}, {0xA7B3, 0xA7B3, 928, 1},
    {0xA7B4, 0xA7C2, 1, 2}, {0xA7C4, 0xA7C4, -48, 1}, {0xA7C5, 0xA7C5, -42307, 1},
    {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2}, {0xA7D0, 0xA7D0, 1, 1},
    {0xA7D6, 0xA7D8, 1, 2}, {0xA7F5, 0xA7F5, 1, 1}, {0xFF21, 0xFF3A, 32, 1},
    {0x10400, 0x10427, 40, 1}, {0x104B0, 0x104D3, 40, 1}, {0x10570, 0x1057A, 39, 1},
    {0x1057C, 0x1058A, 39, 1}, {0x1058C, 0x10592, 39, 1}, {0x10594, 0x10595, 39, 1},
    {0x10C80, 0x10CB2, 64, 1}, {0x118A0, 0x118BF, 32, 1}, {0x16E40, 0x16E5F, 32, 1},
    {0x1E900, 0x1E921, 34, 1},
};

char32_t LowerCase(char32_t code) {
  // Finds the first run that does not end before `code`. As runs are sorted and do not overlap, no
  // other run can hold it.
  const auto run = std::lower_bound(std::begin(kLowerCaseRuns), std::end(kLowerCaseRuns), code,
                                    [](const LowerCaseRun& r, char32_t c) { return r.last < c; });
  // Three ways to have no mapping: past the last run, in a gap between runs (U+00D7 lands on the
  // run that starts at U+00D8), or between the steps of a run (U+0101).
  if (run == std::end(kLowerCaseRuns) || code < run->first || (code - run->first) % run->step != 0) {
    return code;
  }
  return static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta);
}

}  // namespace

// Decodes the one character that starts at `at`, accepting only well-formed UTF-8. On success the
// length is 1 to 4 and the last value is 0. On failure the length is 0 and the last value,
// `broken`, counts the bytes that belong to the bad sequence. It is at least 1, so a caller that
// skips that many always moves forward.
Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // The lead byte is read without a bounds check: `at` must be below text.size().
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, 0};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    // No character starts with these bytes: 0x80 to 0xBF only continue one, 0xC0 and 0xC1 could
    // only begin overlong forms, and 0xF5 and above would pass U+10FFFF.
    return {0, 0, 1};
  }
  // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
  // E2 82 AC the code goes 0x2, 0x82, then 0x20AC.
  char32_t code = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    // The text ends inside the character: the k bytes read so far are the broken ones.
    if (at + k >= text.size()) return {0, 0, k};
    const unsigned char c = byte(k);
    // Only the second byte has a narrowed range. The offending byte is not counted in k, so
    // decoding can resume on it: E2 82 41 reports 2 broken bytes, and the 0x41 is then read as
    // "A".
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return {0, 0, k};
    code = (code << 6) | (c & 0x3F);
  }
  return {code, length, 0};
}

bool IsUtf8(std::string_view text) {
  // Empty text never enters the loop and counts as valid.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Writes the lead byte for the size of the code, then six bits per following byte: U+00E9 gives C3
// A9. The code is not checked, so the caller must pass neither a surrogate nor a value past
// U+10FFFF.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  // The last byte has the same form for lengths 2, 3 and 4, so the branches above stop short of
  // it.
  out += static_cast<char>(0x80 | (code & 0x3F));
}

char32_t Windows1252Character(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t code = kCp1252High[byte - 0x80];
  // A byte without a character comes back as its own value, 0x81 as U+0081, so every byte has a
  // result; QuoteLine recognises these by their being below 0xA0.
  return code != 0 ? code : byte;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Windows1252Character(static_cast<unsigned char>(c)));
  return out;
}

// Gives nothing at all, rather than a partial text, when the input is malformed or holds a
// character the code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = DecodeUtf8(text, at);
    if (character.length == 0) return std::nullopt;
    at += character.length;
    const char32_t code = character.code;
    // U+0080 to U+009F are kept out of this direct copy, since those byte values stand for other
    // characters in Windows-1252.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out += static_cast<char>(code);
      continue;
    }
    // The table's zero entries cannot match, because code 0 was taken by the branch above. The
    // index gives the byte: U+20AC at index 0 becomes 0x80, U+0153 at index 28 becomes 0x9C.
    const char16_t* found = std::find(std::begin(kCp1252High), std::end(kCp1252High), code);
    if (found == std::end(kCp1252High)) return std::nullopt;
    out += static_cast<char>(0x80 + (found - std::begin(kCp1252High)));
  }
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // With both ends given, std::equal also refuses texts of different lengths. Bytes outside A to Z
  // are compared as they are, so accented letters must match exactly.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  std::string text = std::to_string(n);
  text += ' ';
  // French counts zero as singular: 0 and 1 take `one`, 2 and more take `many`, which is the whole
  // word and not an ending.
  text += n >= 2 ? many : one;
  return text;
}

std::string Guillemets(std::string_view text) {
  std::string out = "« ";
  out += text;
  out += " »";
  return out;
}

// `limit` counts characters, not bytes, and an escaped character counts as one. The first pass
// picks the encoding, the second writes the text.
std::string QuoteLine(std::string_view line, std::size_t limit) {
  // A file is either Windows-1252 or UTF-8: the characters shown decide.
  bool utf8 = true;
  // Stops at the same limit as the writing pass, so malformed bytes beyond the part shown do not
  // change how it is read. One malformed sequence within it turns the whole quote to Windows-1252.
  for (std::size_t at = 0, shown = 0; at < line.size() && shown < limit; ++shown) {
    const std::size_t length = DecodeUtf8(line, at).length;
    if (length == 0) {
      utf8 = false;
      break;
    }
    at += length;
  }

  std::string out;
  std::size_t at = 0;
  for (std::size_t shown = 0; at < line.size() && shown < limit; ++shown) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(out, byte);
      ++at;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
    } else if (utf8) {
      // Cannot be 0 here: the first pass has decoded these same characters, so the loop is sure to
      // advance.
      const std::size_t length = DecodeUtf8(line, at).length;
      const bool c1Control = IsC1Control(line, at, length);
      for (std::size_t k = 0; k < length; ++k) {
        if (c1Control) {
          // Both bytes are escaped, so U+0085 shows as \xc2\x85.
          AppendEscaped(out, static_cast<unsigned char>(line[at + k]));
        } else {
          out += line[at + k];
        }
      }
      at += length;
    } else {
      // The bytes the code page leaves without a character read as C1
      // controls: escaped, as the UTF-8 ones are.
      const char32_t code = Windows1252Character(byte);
      if (code < 0xA0) {
        AppendEscaped(out, byte);
      } else {
        AppendUtf8(out, code);
      }
      ++at;
    }
  }
  // Bytes remain only when the limit stopped the loop; the ellipsis comes on top of the limit.
  if (at < line.size()) out += "…";
  return out;
}

std::string QuotedLine(std::string_view line) { return Guillemets(QuoteLine(line)); }

// Unlike QuoteLine, judges each character by itself and never falls back to Windows-1252: a lone
// 0xE9 shows as \xe9 while a well-formed "é" beside it is kept. The name is shown whole.
std::string ShownName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    const std::size_t length = DecodeUtf8(name, at).length;
    const bool c1Control = IsC1Control(name, at, length);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (length == 0 || byte < 0x20 || byte == 0x7F || c1Control) {
      // A C1 control is escaped byte by byte, as QuoteLine does.
      for (std::size_t k = 0; k < (c1Control ? 2 : 1); ++k) {
        AppendEscaped(out, static_cast<unsigned char>(name[at + k]));
      }
      // A malformed byte has length 0, so the shared step at the end of the loop would stay on it
      // forever; this branch advances by the bytes it escaped and skips that step.
      at += c1Control ? 2 : 1;
      continue;
    } else {
      out.append(name.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string QuotedName(std::string_view name) { return Guillemets(ShownName(name)); }

// Maps one character to one character, but the byte length can change: U+023A takes two bytes and
// its lowercase U+2C65 three. Offsets into the input do not hold for the result.
std::string LowerCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = DecodeUtf8(text, at);
    if (character.length == 0) {
      // Malformed bytes pass through unchanged, so text in another encoding keeps them; `broken`
      // is at least 1, which keeps the loop moving.
      out += text.substr(at, character.broken);
      at += character.broken;
      continue;
    }
    AppendUtf8(out, LowerCase(character.code));
    at += character.length;
  }
  return out;
}

}  // namespace korvane
