#pragma once

// The order of the pins of a net: the user's locale collation, ignoring
// letter case (ICU at secondary strength, pin bytes read as Windows-1252).

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// True when no byte of `text` is above 0x7F. Called for every pin of a
// netlist, hence inline and eight bytes at a time.
inline bool IsAsciiText(std::string_view text) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    seen |= word;
  }
  for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
  return (seen & 0x8080808080808080u) == 0;
}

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

  // The entry for the pin text[offset, offset + length).
  static Entry MakeEntry(std::string_view text, std::size_t offset, std::size_t length) {
    return Entry{offset, length, IsAsciiText(text.substr(offset, length))};
  }

  // Sorts `entries` (views into `text`) ascending; entries that compare
  // equal keep their order.
  void Sort(std::string_view text, std::vector<Entry>& entries) const;

 private:
  int CompareTable(std::string_view a, std::string_view b) const;
  bool BuildAsciiTable();
  int CompareTableFrom(std::string_view a, std::string_view b, std::size_t i, std::size_t j) const;
  const char16_t* Decode(std::string_view bytes, std::u16string& into) const;

  std::string locale_;
  UCollator* collator_ = nullptr;
  bool hasTable_ = false;
  unsigned char weight_[128] = {};  // 0: ignorable
  char16_t decode_[256] = {};
  // Scratch space of Sort() for large nets, kept to avoid reallocating.
  mutable std::vector<std::size_t> order_;
  mutable std::vector<std::uint64_t> packed_;
  mutable std::vector<std::string> keys_;
  mutable std::vector<Entry> sorted_;
  mutable std::u16string left_;
  mutable std::u16string right_;
};

}  // namespace korvane
