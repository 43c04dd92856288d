#pragma once

// Text as the program meets it: its own strings are UTF-8, except the short
// texts of its errors, which are Windows-1252 bytes; a netlist's bytes are
// Windows-1252 or UTF-8; the system's wide strings on Windows are UTF-16.
// Portable code only, so that a text reads the same on every platform: every
// front end (the window's behaviour, the Qt and Win32 windows, the headless
// converter) and the core take their text rules from here.
//
// No platform decoder is kept. The program's own texts are Windows-1252
// whatever the user's code page, and a netlist's bytes are shown as
// Windows-1252, so a fixed table decodes both. The one place the user's ANSI
// code page matters is the pins' order, which CompareStringA reads in that
// page itself (UPinOrderWin32.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "UWordBytes.h"

namespace korvane {

// --- UTF-8 ---

// One character read from UTF-8 bytes. `length` is 0 when the bytes are no
// well-formed character (an overlong form, a surrogate, a value past
// U+10FFFF, a cut or stray byte); `broken` then tells how many bytes the
// broken sequence spans (its lead and the continuation bytes that fitted),
// so that each broken sequence counts once.
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
  std::size_t broken = 0;
};

// The character that starts at byte `at` of `text` (at < text.size()).
Utf8Character DecodeUtf8(std::string_view text, std::size_t at = 0);

// True when all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Appends `code` (a Unicode scalar value) as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

inline constexpr std::string_view kReplacementCharacter = "�";  // U+FFFD

// --- Windows-1252 ---

// The character a Windows-1252 byte stands for. The five bytes the code page
// leaves without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// controls of the same number, as Windows' and ICU's decoders read them.
char32_t Windows1252Character(unsigned char byte);

// Windows-1252 bytes as UTF-8, for texts that leave the core towards a
// terminal or a toolkit.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 `text` in Windows-1252, or nothing when it is not UTF-8 or one of its
// characters has no byte there (a C1 control has none).
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// --- UTF-16 ---

// UTF-8 as UTF-16 code units of type `Unit`: char16_t, or wchar_t on
// Windows, where it is 16 bits wide. Each broken UTF-8 sequence becomes one
// U+FFFD.
template <class Unit>
std::basic_string<Unit> Utf8ToUtf16(std::string_view text);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
template <class Unit>
std::string Utf16ToUtf8(std::basic_string_view<Unit> text);

// --- Showing text ---

// `text` between French quotation marks: "« text »" (UTF-8).
std::string Guillemets(std::string_view text);

// A source line as UTF-8 text that shows what the file holds: cut after
// kQuoteLimit characters (then "…" follows), bytes above 0x7F read as
// Windows-1252 unless the line is valid UTF-8, and control bytes or bytes
// that stand for no character written as \xNN.
inline constexpr std::size_t kQuoteLimit = 60;
std::string QuoteLine(std::string_view line, std::size_t limit = kQuoteLimit);
// The same, never cut: a name a listing shows whole.
inline std::string QuoteWhole(std::string_view text) { return QuoteLine(text, std::string_view::npos); }

// QuoteLine(line) inside « »: a netlist's or a table's text in a message.
std::string QuotedLine(std::string_view line);

// A file name as a message line may show it: whole, but with control bytes
// written \n, \t or \xNN, and bytes that form no UTF-8 character as \xNN,
// so that a name can neither split the line nor drive the terminal.
std::string ShownName(std::string_view name);

// ShownName(name) inside « ».
std::string QuotedName(std::string_view name);

// UTF-8 text in lower case, one character for one, whatever the user's
// language: Unicode's simple case mapping as Windows applies it (see
// UText.cpp). Bytes that are no UTF-8 stay as they are.
std::string LowerCaseText(std::string_view text);

// --- ASCII ---

// A space or a tab: what a netlist's and a table's fields may be padded with.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when no byte of `text` is above 0x7F. Called for every pin of a
// netlist, hence inline and a word at a time, the short tail too (most pin
// references are shorter than a word).
inline bool IsAscii(std::string_view text) {
  return !AnyWord(text, [](std::uint64_t word) { return (word & 0x8080808080808080u) != 0; });
}

// True when `a` and `b` are the same bytes once A-Z are read as a-z; every
// other byte must match exactly ("ISIS" and "isis", ".SDF" and ".sdf").
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// What a netlist or a footprint table that holds a NUL byte is said to be.
inline constexpr char kNotATextFile[] = "ce n'est pas un fichier texte";

// --- Counts ---

// `n` and the noun it counts, in French: 0 and 1 take the singular, from 2
// the plural ("0 net", "1 net", "2 nets"). `one` and `many` are what
// follows the number in each form, so that the words after the noun agree
// too ("autre lien physique garde", "autres liens physiques gardent").
std::string Count(std::size_t n, std::string_view one, std::string_view many);

// --- Template definitions ---

template <class Unit>
std::basic_string<Unit> Utf8ToUtf16(std::string_view text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 takes 16-bit code units");
  std::basic_string<Unit> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = DecodeUtf8(text, at);
    if (character.length == 0) {
      out += static_cast<Unit>(0xFFFD);
      at += character.broken;
      continue;
    }
    at += character.length;
    if (character.code < 0x10000) {
      out += static_cast<Unit>(character.code);
    } else {
      const char32_t above = character.code - 0x10000;
      out += static_cast<Unit>(0xD800 + (above >> 10));
      out += static_cast<Unit>(0xDC00 + (above & 0x3FF));
    }
  }
  return out;
}

template <class Unit>
std::string Utf16ToUtf8(std::basic_string_view<Unit> text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 takes 16-bit code units");
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t code = static_cast<char16_t>(text[at]);
    if (code >= 0xD800 && code < 0xDC00 && at + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[at + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++at;
      }
    }
    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace korvane
