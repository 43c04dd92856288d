// The text rules every platform shares (UText), as tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "UText.h"

namespace {

using korvane::DecodeUtf8;

// Encodes one character. AppendUtf8 adds to the end of its target, so the string starts empty and
// holds that character's bytes alone.
std::string Utf8(char32_t code) {
  std::string out;
  korvane::AppendUtf8(out, code);
  return out;
}

// Decodes the start of each row and checks that IsUtf8 comes to the same verdict on the bytes.
TEST(Utf8, Decodes) {
  struct Row {
    std::string bytes;
    char32_t code;
    // In each row exactly one of the two is nonzero: length is the size of a character that was
    // read, broken the number of bytes that count together as one error.
    std::size_t length, broken;
    const char* why;
  };
  // The broken count depends on whether the bytes could still begin a character. E2 80 could, so
  // both go together and broken is 2; after E0 an 80 is not allowed, so only the lead is broken
  // and the count is 1.
  const Row rows[] = {
      {"A", U'A', 1, 0, "ASCII"},
      {std::string(1, '\0'), 0, 1, 0, "NUL is a character"},
      {"\xC3\xA9", 0xE9, 2, 0, "two bytes"},
      {"\xE2\x82\xAC", 0x20AC, 3, 0, "three bytes"},
      {"\xF0\x9F\x93\x81", 0x1F4C1, 4, 0, "four bytes"},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, 0, "the largest character"},
      {"\x80", 0, 0, 1, "a stray continuation byte"},
      {"\xC0\xAF", 0, 0, 1, "an overlong lead"},
      {"\xE0\x80\xAF", 0, 0, 1, "an overlong three-byte form"},
      {"\xED\xA0\x80", 0, 0, 1, "a surrogate"},
      {"\xF4\x90\x80\x80", 0, 0, 1, "past U+10FFFF"},
      {"\xF5\x80", 0, 0, 1, "a lead that starts nothing"},
      {"\xE2\x80", 0, 0, 2, "cut by the end: lead and continuation broken together"},
      {"\xE2\x80z", 0, 0, 2, "cut by an ASCII byte"},
      {"\xF0\x9F\x93", 0, 0, 3, "three bytes of four"},
  };
  for (const Row& row : rows) {
    const korvane::Utf8Character character = DecodeUtf8(row.bytes);
    EXPECT_EQ(character.length, row.length) << row.why;
    EXPECT_EQ(character.broken, row.broken) << row.why;
    // The code is checked only where a character was read; what it holds for broken bytes is left
    // open.
    if (row.length != 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(character.code), static_cast<std::uint32_t>(row.code)) << row.why;
    }
    // This works because a row holds at most one whole character: the text is valid exactly when
    // that character covers all its bytes. A row with two characters would need another check.
    EXPECT_EQ(korvane::IsUtf8(row.bytes), row.length == row.bytes.size()) << row.why;
  }
  // Offset 1 skips the "a"; C3 A9 then gives 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(static_cast<std::uint32_t>(DecodeUtf8("a\xC3\xA9", 1).code), 0xE9u) << "read from an offset";
}

// Every scalar value goes to UTF-8 and UTF-16 and back unchanged.
TEST(Utf8, EveryCharacterRoundTrips) {
  // Covers more than a million values, hence ASSERT in the body: the first mismatch ends the test
  // instead of flooding the output.
  for (std::uint32_t value = 0; value <= 0x10FFFF; ++value) {
    // D800 to DFFF are surrogates, which are not characters and have no valid UTF-8. The jump
    // happens within the same pass, so E000 itself is still tested.
    if (value == 0xD800) value = 0xE000;
    const auto code = static_cast<char32_t>(value);
    const std::string utf8 = Utf8(code);
    const korvane::Utf8Character read = DecodeUtf8(utf8);
    ASSERT_EQ(read.length, utf8.size()) << std::hex << value;
    ASSERT_EQ(static_cast<std::uint32_t>(read.code), value) << std::hex << value;
    const std::u16string utf16 = korvane::Utf8ToUtf16<char16_t>(utf8);
    // Values from 0x10000 up take a surrogate pair: 0x1F4C1 becomes D83D DCC1.
    ASSERT_EQ(utf16.size(), code < 0x10000 ? 1u : 2u) << std::hex << value;
    ASSERT_EQ(korvane::Utf16ToUtf8<char16_t>(utf16), utf8) << std::hex << value;
  }
}

// Broken input is replaced, not refused, in both directions, so text that went through a
// replacement can't be turned back into its original bytes.
TEST(Utf16, BrokenTextBecomesReplacementCharacters) {
  struct Row {
    std::string utf8;
    std::u16string utf16;
    const char* why;
  };
  // One U+FFFD stands for each broken run as DecodeUtf8 counts it: E2 80 before "z" is one run and
  // gives one mark, while ED A0 80 is three runs of one byte and gives three.
  const Row rows[] = {
      {"", u"", "empty"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), "NUL kept"},
      {"caf\xE9", u"caf\uFFFD", "a Latin-1 byte"},
      {"a\xE2\x80z", u"a\uFFFDz", "a cut three-byte character: one mark"},
      {"\xC0\xAF", u"\uFFFD\uFFFD", "an overlong form: each byte"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "an encoded surrogate: each byte"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::Utf8ToUtf16<char16_t>(row.utf8), row.utf16) << row.why;

  struct Back {
    std::u16string utf16;
    std::string utf8;
    const char* why;
  };
  // EF BF BD is U+FFFD in UTF-8. The literal is split before "b" because b is a hex digit and
  // would be taken into the \xD83D escape.
  const Back backs[] = {
      {u"\xD83D\xDCC1", "\xF0\x9F\x93\x81", "a pair"},
      {u"a\xD83D" u"b", "a\xEF\xBF\xBD" "b", "a lone high surrogate"},
      {u"a\xDCC1", "a\xEF\xBF\xBD", "a lone low surrogate"},
      {u"\xDCC1\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD", "a pair the wrong way round"},
      {u"a\xD83D", "a\xEF\xBF\xBD", "a high surrogate at the end"},
  };
  for (const Back& row : backs) EXPECT_EQ(korvane::Utf16ToUtf8<char16_t>(row.utf16), row.utf8) << row.why;
}

// Decoding has no failing case here: even the five bytes without a character give a result, 0x81
// becoming U+0081, written C2 81.
TEST(Windows1252, Decodes) {
  struct Row {
    // Both fields are std::string with explicit lengths where needed, because one row holds a NUL
    // that would cut a C string short.
    std::string bytes;
    std::string utf8;
    const char* why;
  };
  const Row rows[] = {
      {"Copie \xE0 revoir", "Copie à revoir", "the program's own texts"},
      {std::string("a\0\x1F\x7F", 4), std::string("a\0\x1F\x7F", 4), "ASCII and its controls as they are"},
      {"\x80\x8A\x93\x9F", "€Š“Ÿ", "the code page's own 0x80 to 0x9F"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
       "bytes without a character: C1 controls, as Windows and ICU read them"},
      {"\xA0\xE9\xFF", "\xC2\xA0éÿ", "Latin-1 above"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::Windows1252ToUtf8(row.bytes), row.utf8) << row.why;
}

// Back to Windows-1252: every byte that stands for a character comes back;
// the ones that do not, and characters outside the page, have no byte.
TEST(Windows1252, Encodes) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    // Goes through UTF-8 and back: 0x80 becomes the euro sign, which must come back as 0x80.
    const std::optional<std::string> back = korvane::Utf8ToWindows1252(korvane::Windows1252ToUtf8(one));
    // These five decode to C1 controls, as the table above shows, but encoding refuses those
    // controls, so for them the way is one-directional.
    const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    if (undefined) {
      EXPECT_FALSE(back) << byte;
    } else {
      // An empty optional is unequal to any string, so a refused conversion fails here too without
      // a separate check.
      EXPECT_EQ(back, one) << byte;
    }
  }
  EXPECT_FALSE(korvane::Utf8ToWindows1252("₭")) << "U+20AD, beside the euro sign";
  EXPECT_FALSE(korvane::Utf8ToWindows1252("📁")) << "beyond the BMP";
  // E9 would be a valid Windows-1252 byte, but the input must be UTF-8. One bad byte refuses the
  // whole text; the readable "caf" is not returned on its own.
  EXPECT_FALSE(korvane::Utf8ToWindows1252("caf\xE9")) << "not UTF-8";
}

TEST(Quotes, Guillemets) {
  EXPECT_EQ(korvane::Guillemets("alim.sdf"), "« alim.sdf »");
  // The line break comes out as a backslash and an n, so a quoted name stays on one line.
  EXPECT_EQ(korvane::QuotedName("a\nb"), "« a\\nb »") << "the name as ShownName shows it";
}

// French counts: 0 and 1 take the singular.
TEST(Counts, FrenchPlural) {
  struct Row {
    std::size_t n;
    const char* expected;
  };
  const Row rows[] = {
      {0, "0 net"},
      {1, "1 net"},
      {2, "2 nets"},
      {1000000, "1000000 nets"},
  };
  // The number is written plainly, with no grouping of digits even at 1000000, then a space and
  // the chosen form.
  for (const Row& row : rows) EXPECT_EQ(korvane::Count(row.n, "net", "nets"), row.expected);
  // The caller passes whole phrases, since Count only picks one of the two and can't make a verb
  // agree by itself.
  EXPECT_EQ(korvane::Count(0, "autre lien physique garde", "autres liens physiques gardent"),
            "0 autre lien physique garde")
      << "the words after the noun agree with it";
}

TEST(Ascii, CaseBlindAndAscii) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
    const char* why;
  };
  // "[" and "{" differ only in bit 0x20, like a capital and its small letter, so lowering by that
  // bit without checking for A to Z would make them equal. The accented pair, C3 89 and C3 A9,
  // differs in the same bit.
  const Row rows[] = {
      {"ISIS", "isis", true, "A to Z read as a to z"},
      {".SDF", ".sdf", true, "an extension"},
      {"ISIS", "ISI", false, "lengths differ"},
      {"É", "é", false, "bytes above 0x7F must match exactly"},
      {"[", "{", false, "0x5B is not 0x7B lowered"},
      {"", "", true, "empty"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::EqualsIgnoringAsciiCase(row.a, row.b), row.equal) << row.why;
  // Eight bytes at a time: a byte above 0x7F found in a whole word and in the tail.
  EXPECT_TRUE(korvane::IsAscii("ABCDEFGHIJK"));
  // The high byte is at index 7, the last of the first eight.
  EXPECT_FALSE(korvane::IsAscii("ABCDEFG\xC9IJK"));
  // Here it is at index 10, among the three bytes left after the first eight.
  EXPECT_FALSE(korvane::IsAscii("ABCDEFGHIJ\xC9"));
  EXPECT_TRUE(korvane::IsAscii(""));
}

// Lowering goes character by character, without regard to place in the word: a capital sigma gives
// the same small sigma everywhere, never the final form.
TEST(LowerCase, SimpleMapping) {
  struct Row {
    std::string text, lowered;
    const char* why;
  };
  // In the last row C9 begins a two-byte character but X can't continue it, so the byte is copied
  // as it is and the letters around it are still lowered.
  const Row rows[] = {
      {"KORVANE-Convert 2", "korvane-convert 2", "ASCII"},
      {"ÀÉÎÕÜÞ", "àéîõüþ", "Latin-1 capitals"},
      {"×ß", "×ß", "the multiplication sign and sharp s stay"},
      {"ĀŁŸ", "āłÿ", "Latin Extended-A, and Y diaeresis"},
      {"ΣΆ", "σά", "Greek: one sigma for every place"},
      {"ЁЯ", "ёя", "Cyrillic"},
      // Windows leaves these alone: dotted capital I, a titlecase digraph,
      // the Kelvin sign.
      {"\xC4\xB0\xC7\x85\xE2\x84\xAA", "\xC4\xB0\xC7\x85\xE2\x84\xAA", "as Windows lowers"},
      {"Ａ", "ａ", "fullwidth A"},
      {"𐐀", "𐐨", "beyond the BMP (Deseret)"},
      {"café", "café", "lower case stays"},
      {"CAF\xC9" "X", "caf\xC9" "x", "bytes that are no UTF-8 stay"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::LowerCaseText(row.text), row.lowered) << row.why;
}

}  // namespace
