// Pin order: the collator's, ignoring case, whatever path a comparison takes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
