#pragma once

// The order of the pins of a net: the user's locale collation, ignoring
// letter case (ICU at secondary strength, pin bytes read as Windows-1252).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace korvane {

// The ICU locale for collation named by LC_ALL, LC_COLLATE or LANG (the first
// one set), without encoding or modifier: "fr_FR.UTF-8@euro" -> "fr_FR".
// The C and POSIX locales give "" (ICU's root rules).
std::string UserCollationLocale();

class PinCollator {
 public:
  // `locale` is an ICU locale id; "" is the root collation.
  explicit PinCollator(const std::string& locale);
  ~PinCollator();
  PinCollator(const PinCollator&) = delete;
  PinCollator& operator=(const PinCollator&) = delete;

  // The collator of the user's locale, made once per locale and kept.
  static const PinCollator& ForUserLocale();

  // <0, 0 or >0 as `a` sorts before, with or after `b`.
  int Compare(std::string_view a, std::string_view b) const;

  // The same order computed by ICU alone, never through the byte table.
  int CompareWithCollator(std::string_view a, std::string_view b) const;

  // True when pure-ASCII pins are compared through the byte weight table.
  bool HasAsciiTable() const noexcept { return hasTable_; }
  const std::string& Locale() const noexcept { return locale_; }

  // One pin of a net: its bytes within a shared text.
  struct Entry {
    std::size_t offset;
    std::size_t length;
    bool ascii;
  };

  // Sorts `entries` (views into `text`) ascending; entries that compare
  // equal keep their order.
  void Sort(std::string_view text, std::vector<Entry>& entries) const;

 private:
  int CompareTable(std::string_view a, std::string_view b) const;
  bool BuildAsciiTable();
  std::u16string Decode(std::string_view bytes) const;

  std::string locale_;
  UCollator* collator_ = nullptr;
  bool hasTable_ = false;
  unsigned char weight_[128] = {};  // 0: ignorable
  char16_t decode_[256] = {};
  mutable std::vector<std::string> keys_;
};

}  // namespace korvane
