// Pin order: the collator's, ignoring case, whatever path a comparison takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unicode/ucol.h>
#endif

#include "UPinOrder.h"

namespace {

using korvane::PinCollator;

int Sign(int v) { return (v > 0) - (v < 0); }

std::vector<std::string> Sorted(PinCollator& order, std::vector<std::string> pins) {
  std::string text;
  for (const std::string& pin : pins) text += pin;
  std::vector<PinCollator::Entry> entries;
  for (std::size_t offset = 0; const std::string& pin : pins) {
    entries.push_back(order.MakeEntry(text, offset, pin.size()));
    offset += pin.size();
  }
  order.Sort(text, entries);
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(text.substr(e.offset, e.length));
  return out;
}

// Locales whose rules order ASCII like the root rules, and locales whose rules
// touch ASCII (contractions, letters that differ only below the first level).
// "" is ICU's root on POSIX, the user's locale on Windows (French in the test
// session, scripts/wine.sh).
#ifdef _WIN32
const char* const kLocales[] = {"", "fr-FR", "en-US", "de-DE", "sv-SE", "tr-TR",
                                "da-DK", "cs-CZ", "hu-HU", "lt-LT", "sk-SK", "es-ES"};
const char* const kFrench = "fr-FR";
const char* const kEnglish = "en-US";
const char* const kDanish = "da-DK";
#else
const char* const kLocales[] = {"", "fr_FR", "en_US", "de_DE", "sv_SE", "tr_TR",
                                "da_DK", "cs_CZ", "hu_HU", "lt_LT", "sk_SK", "es_ES"};
const char* const kFrench = "fr_FR";
const char* const kEnglish = "en_US";
const char* const kDanish = "da_DK";
#endif

TEST(PinOrder, StatedFactsHoldInEveryLocale) {
  for (const char* locale : kLocales) {
    SCOPED_TRACE(std::string("locale '") + locale + "'");
    PinCollator order(locale);
    EXPECT_LT(order.Compare("", "R1.1"), 0) << "empty before every reference";
    EXPECT_LT(order.Compare("", "."), 0);
    EXPECT_LT(order.Compare("R1.10", "R1.2"), 0) << "by character, not by number";
    EXPECT_LT(order.Compare("R1.2", "R10.1"), 0);
    EXPECT_LT(order.Compare("R10.1", "u2.1"), 0);
    EXPECT_EQ(order.Compare("u2.1", "U2.1"), 0) << "case is ignored";
    EXPECT_EQ(order.Compare("ab.C", "AB.c"), 0);
    EXPECT_NE(order.Compare("e.1", "\xE9.1"), 0) << "accents are not";
  }
}

// Where the platforms part: CompareStringA's word sort on Windows, ICU's
// rules (punctuation weighs) on POSIX. Both ways round, in the user's, a
// French and an English locale.
TEST(PinOrder, PlatformFacts) {
  struct Row {
    const char* a;
    const char* b;
    int sign;
    const char* why;
  };
  const Row rows[] = {
      {"R1.10", "R1.2", -1, "by character, not by number"},
      {"R10.1", "R1.2", 1, "'0' after '.'"},
      {"u2.1", "U2.1", 0, "case is ignored"},
      {"", "a", -1, "empty first"},
      {"\xE9", "f", -1, "an accented e among the e's"},
      {"\xE9", "e", 1, "after the plain e"},
#ifdef _WIN32
      {"a-b", "ab", 1, "word sort: a hyphen only breaks a tie"},
      {"a'b", "ab", 1, "so does an apostrophe"},
      {"a-c", "ab", 1, "and is otherwise ignored"},
      {"\xB5", "a", -1, "micro sign before every letter"},
#else
      {"a-b", "ab", -1, "punctuation weighs, before letters"},
      {"a'b", "ab", -1, "the apostrophe too"},
      {"a-c", "ab", -1, "from where it stands"},
      {"\xB5", "z", 1, "micro sign: Greek mu, after Latin letters"},
#endif
  };
  for (const char* locale : {"", kFrench, kEnglish}) {
    PinCollator order(locale);
    for (const Row& row : rows) {
      EXPECT_EQ(Sign(order.Compare(row.a, row.b)), row.sign)
          << "'" << locale << "': " << row.a << " / " << row.b << " (" << row.why << ")";
      EXPECT_EQ(Sign(order.Compare(row.b, row.a)), -row.sign)
          << "'" << locale << "': " << row.b << " / " << row.a << " (" << row.why << ")";
    }
  }
}

// The byte table must agree with the collator on every pair it decides:
// random pin-like strings, compared both ways, in every locale.
TEST(PinOrder, FastPathAgreesWithTheCollator) {
  const std::string alphabet = "0123456789ABCHIYZabchiyz.-_,+/#~ '\x01\x7F";
  std::uint32_t seed = 7;
  auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (const char* locale : kLocales) {
    PinCollator order(locale);
    for (int round = 0; round < 20000; ++round) {
      std::string a;
      std::string b;
      for (std::uint32_t n = random() % 7; n > 0; --n) a += alphabet[random() % alphabet.size()];
      b = a.substr(0, random() % (a.size() + 1));
      for (std::uint32_t n = random() % 5; n > 0; --n) b += alphabet[random() % alphabet.size()];
      ASSERT_EQ(Sign(order.Compare(a, b)), Sign(order.CompareWithCollator(a, b)))
          << locale << ": '" << a << "' vs '" << b << "'";
    }
  }
}

// Each sorting strategy (table for small nets, packed table weights for large
// ones, pairwise collator, ICU sort keys) must produce the collator's order.
TEST(PinOrder, EverySortPathGivesTheCollatorsOrder) {
  for (const char* locale : {"", kDanish}) {
    PinCollator order(locale);
    for (bool latin : {false, true}) {
    for (std::size_t n : {2u, 3u, 15u, 40u, 500u}) {
      std::vector<std::string> pins;
      for (std::size_t i = 0; i < n; ++i) {
        // Long shared prefixes, so that packed weights tie and the pins decide.
        std::string pin = (i % 3 ? "u" : "U") + std::string(i % 4 == 0 ? "10000" : "") +
                          std::to_string((i * 7919) % 97) + "." + std::to_string(i % 11);
        if (i % 5 == 0) pin += "aa";
        if (latin && i % 13 == 0) pin = "\xC9" + pin;  // non-ASCII: never through the table
        if (i % 17 == 0) pin.clear();
        if (i % 19 == 0) pin.insert(0, 1, '\x01');     // ignorable
        pins.push_back(pin);
      }
      std::vector<std::string> sorted = Sorted(order, pins);
      for (std::size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_LE(order.CompareWithCollator(sorted[i - 1], sorted[i]), 0)
            << locale << " n=" << n << ": " << sorted[i - 1] << " / " << sorted[i];
      }
    }
    }
  }
}

// The plain sort every path must give: the collator on every pair, equal
// pins in the order of the net.
std::vector<std::string> SortedByCollator(const PinCollator& order, std::vector<std::string> pins) {
  std::stable_sort(pins.begin(), pins.end(),
                   [&](const std::string& a, const std::string& b) { return order.CompareWithCollator(a, b) < 0; });
  return pins;
}

// Pins that compare equal keep their order in the net, whichever way each is
// compared: ASCII by the byte table, the others by the collator, and the
// two kinds against each other in a large net. Each row runs as it is (a
// small net) and among 30 other pins (a large one, whose other pins all sort
// after these).
TEST(PinOrder, TiesKeepTheNetsOrder) {
  struct Row {
    std::vector<std::string> pins;
    std::vector<std::string> sorted;
    const char* why;
  };
  const Row rows[] = {
      {{"R1.1", "R\xAD" "1.1"}, {"R1.1", "R\xAD" "1.1"}, "a soft hyphen weighs nothing: ASCII first"},
      {{"R\xAD" "1.1", "R1.1"}, {"R\xAD" "1.1", "R1.1"}, "the same, the other pin first"},
      {{"r1.1", "R\xAD" "1.1", "R1.1", "r\x81" "1.1", "R1.1\x01"},
       {"r1.1", "R\xAD" "1.1", "R1.1", "r\x81" "1.1", "R1.1\x01"},
       "five equal pins, of both kinds, interleaved: as they came"},
      {{"R2.1", "R\xAD" "1.1", "R1.1", "\xC9" "1.1", "E1.1", "e1.1"},
       {"E1.1", "e1.1", "\xC9" "1.1", "R\xAD" "1.1", "R1.1", "R2.1"},
       "an accent after its plain letter; the equal pair as it came"},
      {{"\xDF" "1.1", "ss1.1", "SS1.1"}, {"ss1.1", "SS1.1", "\xDF" "1.1"},
       "sharp s after ss, which differs from it below the letters; ss and SS as they came"},
      {{"\xDF" "1.1", "ss1.1", "s1.1"}, {"s1.1", "ss1.1", "\xDF" "1.1"}, "the same, after a shorter pin"},
      {{"A1.1", "\x80" "1.1", "\xC0" "1.1", "a1.1"}, {"\x80" "1.1", "A1.1", "a1.1", "\xC0" "1.1"},
       "a currency sign before letters; the accented A after both plain ones"},
  };
  std::vector<std::string> others;
  for (int k = 0; k < 30; ++k) others.push_back("Z9." + std::to_string(k));
  for (const char* locale : {"", kFrench}) {
    PinCollator order(locale);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string("locale '") + locale + "': " + row.why);
#ifdef _WIN32
      // The orders above are ICU's. Windows' own comparison places some of
      // these bytes elsewhere, and its sort has one path for every net, so
      // there only the order of equal pins, the plain sort's, is checked.
      const std::vector<std::string> expected = SortedByCollator(order, row.pins);
#else
      const std::vector<std::string>& expected = row.sorted;
#endif
      EXPECT_EQ(Sorted(order, row.pins), expected);
      for (bool othersFirst : {false, true}) {
        std::vector<std::string> large = othersFirst ? others : row.pins;
        large.insert(large.end(), othersFirst ? row.pins.begin() : others.begin(),
                     othersFirst ? row.pins.end() : others.end());
        std::vector<std::string> sorted = Sorted(order, large);
        EXPECT_EQ(sorted, SortedByCollator(order, large));
        sorted.resize(expected.size());
        EXPECT_EQ(sorted, expected) << "in a large net";
      }
    }
  }
}

// Random nets against the plain sort: pins mostly ASCII (control bytes
// among them), some holding one of every Windows-1252 byte above 0x7F, drawn
// from a small pool so that equal pins and pins equal but for case abound;
// nets of every size around the small-net limit and up to a supply's, from
// no non-ASCII pin to all of them.
TEST(PinOrder, RandomNetsGiveThePlainCollatorsOrder) {
  const std::string ascii = "0129ABRUZabruz.-_ /+#'\x01\x1F\x7F\t";
  std::uint64_t state = 20260101;
  auto random = [&state](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  unsigned highByte = 0x80;  // cycles through every one
  for (const char* locale : kLocales) {
    PinCollator order(locale);
    for (std::size_t n : {2u, 3u, 5u, 9u, 16u, 17u, 18u, 40u, 255u, 256u, 300u, 2500u}) {
      for (unsigned percent : {0u, 1u, 5u, 50u, 100u}) {
        std::vector<std::string> pool;
        for (int k = 0; k < 40; ++k) {
          std::string pin;
          for (std::uint64_t c = random(k % 2 ? 7 : 13); c > 0; --c) pin += ascii[random(ascii.size())];
          // Some pins go on from another: long shared prefixes, whose
          // first eight characters tie.
          if (k % 4 == 3) pin = pool[random(pool.size())] + pin;
          pool.push_back(pin);
        }
        std::vector<std::string> pins;
        for (std::size_t k = 0; k < n; ++k) {
          std::string pin = pool[random(pool.size())];
          if (random(3) == 0) {
            for (char& c : pin) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
          }
          if (random(100) < percent || (percent == 1 && k == n / 2)) {
            pin.insert(random(pin.size() + 1), 1, static_cast<char>(highByte));
            highByte = highByte == 0xFF ? 0x80 : highByte + 1;
          }
          pins.push_back(pin);
        }
        ASSERT_EQ(Sorted(order, pins), SortedByCollator(order, pins))
            << "locale '" << locale << "', " << n << " pins, " << percent << " % non-ASCII";
      }
    }
  }
}

#ifndef _WIN32
// The byte table decides ASCII comparisons without the collator wherever the
// locale's rules allow it; it must agree with the collator in every locale
// ICU has rules for, on strings shaped like pins and on every ASCII byte.
TEST(PinOrder, ByteTableAgreesWithTheCollatorInEveryLocale) {
  static constexpr std::string_view kAlphabet = "0129ABZabz.-_ /+#lLcChHyYiI~'";
  std::vector<std::string> locales{""};
  for (int32_t k = 0, count = ucol_countAvailable(); k < count; ++k) locales.emplace_back(ucol_getAvailable(k));
  ASSERT_GT(locales.size(), 100u);
  for (const std::string& locale : locales) {
    PinCollator order(locale);
    std::uint32_t seed = 12345;
    auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 2000; ++round) {
      std::string a;
      for (std::uint32_t n = random() % 6; n > 0; --n) a += kAlphabet[random() % kAlphabet.size()];
      std::string b = a.substr(0, random() % (a.size() + 1));
      for (std::uint32_t n = random() % 4; n > 0; --n) {
        b += random() % 4 == 0 ? static_cast<char>(1 + random() % 127) : kAlphabet[random() % kAlphabet.size()];
      }
      ASSERT_EQ(Sign(order.Compare(a, b)), Sign(order.CompareWithCollator(a, b)))
          << locale << ": '" << a << "' vs '" << b << "'";
    }
  }
}
#endif

TEST(PinOrder, EqualPinsKeepTheirOrder) {
  PinCollator order("");
  EXPECT_EQ(Sorted(order, {"r1.1", "R1.1", "r1.1"}), (std::vector<std::string>{"r1.1", "R1.1", "r1.1"}));
}

#ifndef _WIN32
// Windows has no such variables: its user's locale is the system's setting.
TEST(PinOrder, LocaleFromTheEnvironment) {
  struct Row {
    const char* lcAll;
    const char* lcCollate;
    const char* lang;
    const char* locale;
  };
  const Row rows[] = {
      {"fr_FR.UTF-8", "de_DE", "en_US", "fr_FR"},  // LC_ALL wins
      {nullptr, "de_DE.ISO-8859-1@euro", "en_US", "de_DE"},
      {nullptr, nullptr, "da_DK.UTF-8", "da_DK"},
      {"", "", "", ""},                             // nothing set: root rules
      {"C", nullptr, "fr_FR", ""},                  // C means root, not ICU's POSIX rules
      {"POSIX", nullptr, nullptr, ""},
      {"C.UTF-8", nullptr, nullptr, ""},
  };
  for (const Row& row : rows) {
    auto set = [](const char* name, const char* value) {
      if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    };
    set("LC_ALL", row.lcAll);
    set("LC_COLLATE", row.lcCollate);
    set("LANG", row.lang);
    EXPECT_EQ(korvane::UserCollationLocale(), row.locale);
  }
  ::setenv("LC_ALL", "C", 1);
}
#endif

}  // namespace
