#pragma once

// Netlist checks: they watch the one-pass conversion go by and say, in
// French, what the conversion rules silently drop and what a PADS reader
// will read differently from the schematic. They never change a byte of the
// output. Memory grows with the part list (to find duplicate and unknown
// references), never with the rest of the file.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "UFileAsc.h"
#include "UTextBuffer.h"
#include "UWordBytes.h"

namespace korvane {

class LineReader;

// A record as the checks see it: its reference (up to its first comma),
// which telling bytes that holds, and its trailing number, if any.
struct RecordShape {
  std::size_t end = 0;       // the first comma, or the record's size
  std::uint8_t bytes = 0;    // kBlankByte and kDotByte of UNetlistChecks.cpp
  std::size_t digits = 0;    // where the reference's trailing digits begin
  std::uint64_t number = 0;  // their value
  std::uint64_t prefix = 0;  // the bytes before them, packed into a word
  bool bitmapped = false;    // a shape the bitmaps take: R12, not R01 nor U1A
};

// Most references are one ASCII letter and a number without a leading zero
// (R12, C3, U7). For such a reference, held in the low `length` bytes of
// `word` (2 <= length <= 8), sets `number` and returns true; returns false
// for any other.
inline bool IsLetterAndNumber(std::uint64_t word, std::size_t length, std::uint64_t& number) {
  using namespace word_bytes;
  std::uint64_t inside = LowBytes(length);
  unsigned letter = (static_cast<unsigned>(word) & 0xFF) | 0x20;  // lower case
  // Digits() reads bytes up to 0x7F only: those with the high bit go first.
  if ((word & inside & kHighBits) != 0 || letter - 'a' >= 26 ||
      (Digits(word) & inside) != (kHighBits & inside & ~std::uint64_t{0xFF}) ||
      (length > 2 && ((word >> 8) & 0xFF) == '0')) {
    return false;
  }
  number = DigitsValue(word, 1, length);
  return true;
}

// The references of the part list. Most references are letters followed by
// a number (R12, U3): those are one bit in a bitmap per prefix, small enough
// to stay in the processor's cache at a million parts. Any other reference
// goes into a hash set.
class ReferenceSet {
 public:
  ReferenceSet();
  // False when `reference` was already there.
  bool Insert(std::string_view reference, const RecordShape& shape);
  // Insert() for the usual reference, `prefix` (its `length` bytes packed
  // into a word) and `number`, when it only has to set a bit of a bitmap
  // already there; false, with nothing changed, in every other case.
  bool InsertNew(std::uint64_t prefix, std::size_t length, std::uint64_t number);
  bool Contains(std::string_view reference, const RecordShape& shape) const;
  bool Contains(std::string_view reference) const;
  // Whether the bitmaps hold the reference made of `prefix` (its `length`
  // bytes packed into a word) and `number`: the quick yes for most pins.
  bool HasBit(std::uint64_t prefix, std::size_t length, std::uint64_t number) const;
  // The bitmap word that would hold that reference, or null when there is
  // none; valid until the next Insert().
  const std::uint64_t* BitWord(std::uint64_t prefix, std::size_t length, std::uint64_t number) const;
  // Contains() and InsertNew() for the reference made of the ASCII byte
  // `prefix` and `number`, whose bitmap is found without a search: the quick
  // paths for most pins and parts. False says no more than "not this way".
  bool HasSingleByteBit(unsigned char prefix, std::uint64_t number) const {
    const Prefix* found = prefix < kSingleBytes ? singleBytes_[prefix] : nullptr;
    std::size_t word = static_cast<std::size_t>(number / 64);
    return found != nullptr && word < found->bits.size() && (found->bits[word] >> (number % 64) & 1) != 0;
  }
  bool InsertNewSingleByte(unsigned char prefix, std::uint64_t number) {
    return SetNewBit(prefix < kSingleBytes ? singleBytes_[prefix] : nullptr, number);
  }
  bool InOthers(std::string_view reference) const;
  // The same for the reference that begins `record`, up to its first comma.
  bool InsertRecord(std::string_view record);
  bool ContainsRecord(std::string_view record) const;
  // A reference of the set equal to `reference` but for ASCII letter case;
  // empty when there is none. Slow: for the few references warned about.
  std::string SameButForCase(std::string_view reference) const;

 private:
  static constexpr std::size_t kUnused = ~std::size_t{0};
  struct Prefix {
    std::uint64_t packed = 0;  // up to 8 bytes, zero padded
    std::size_t length = kUnused;
    std::vector<std::uint64_t> bits;
  };
  // Prefixes live in the slots their hash picks (open addressing): one
  // look at the table finds most of them.
  static constexpr std::size_t kSlots = 128;

  // The bitmaps stay within a few dozen bits per part, whatever numbers a
  // file holds: with `count` references in the set, a number past this room
  // goes with the other references.
  static bool InRoom(std::uint64_t number, std::size_t count) {
    return number < std::max<std::uint64_t>(std::uint64_t{1} << 16, 32 * std::uint64_t{count});
  }
  // Adds `number` to the bitmap of `prefix` when that only takes a new bit
  // of a word it already has, and no other reference could be the same;
  // false, with nothing changed, in every other case (Insert()'s).
  bool SetNewBit(Prefix* prefix, std::uint64_t number) {
    std::size_t word = static_cast<std::size_t>(number / 64);
    if (prefix == nullptr || word >= prefix->bits.size() || !others_.empty() ||
        !InRoom(number, inserted_ + 1)) {
      return false;
    }
    std::uint64_t bit = std::uint64_t{1} << (number % 64);
    if ((prefix->bits[word] & bit) != 0) return false;
    prefix->bits[word] |= bit;
    ++inserted_;
    return true;
  }
  static std::size_t Slot(std::uint64_t packed, std::size_t length);
  const Prefix* Find(std::uint64_t packed, std::size_t length) const;
  Prefix* Add(std::uint64_t packed, std::size_t length);

  std::array<Prefix, kSlots> prefixes_;
  // The prefixes of one ASCII byte, by that byte.
  static constexpr std::size_t kSingleBytes = 128;
  std::array<Prefix*, kSingleBytes> singleBytes_{};
  std::size_t prefixCount_ = 0;
  std::size_t inserted_ = 0;
  std::unordered_set<std::string> others_;
};

class NetlistChecks {
 public:
  NetlistChecks();
  ~NetlistChecks();
  NetlistChecks(const NetlistChecks&) = delete;
  NetlistChecks& operator=(const NetlistChecks&) = delete;

  // The hooks, in the order the conversion meets the lines; `line` is the
  // 1-based source line. Each is called once the conversion has accepted the
  // line, so a line that fails the conversion is never checked.
  void PartListHeader(std::string_view header, std::size_t line);
  // A part record, where its first comma stands, and the length of the part
  // line written for it. Inline, as it is called for every part.
  void Part(std::string_view record, std::size_t comma, std::size_t line, std::size_t written);
  // The empty line that ends the part list.
  void PartListEnd(std::size_t line);
  // A line dropped between that empty line and the net list.
  void Gap(std::string_view dropped, std::size_t line);
  void NetListHeader(std::string_view header, std::size_t line);
  // A net header, where its first comma stands, and the length of its
  // "*SIGNAL* " line.
  void Net(std::string_view header, std::size_t comma, std::size_t line, std::size_t written);
  // A pin record and where its first two commas stand (`second` is npos for
  // a record with one). Inline, as it is called for every pin.
  void Pin(std::string_view record, std::size_t comma, std::size_t second, std::size_t line);
  // The end of a net block and the length of its longest pin line.
  void NetEnd(std::size_t longestWritten);
  // The line that ended the net list; `atEnd` when it is the end of the
  // text itself, in which case `reader` says whether a NUL byte cut it.
  void NetListEnd(std::string_view ending, std::size_t line, bool atEnd, LineReader& reader);

  // The warnings, in source-line order; call once, after NetListEnd().
  std::vector<ConversionWarning> Finish();

  // After this many warnings of one kind, the others of that kind are only
  // counted, into one last warning.
  static constexpr std::size_t kDetailedPerKind = 5;
  // The longest line a PADS reader that reads in 1 KiB pieces takes whole.
  static constexpr std::size_t kReaderLineLimit = 1023;

 private:
  enum Kind : std::size_t {
    kNone,  // a warning of its own, never only counted
    kDuplicatePart,
    kUnknownPart,
    kBlank,
    kDot,
    kLostPin,
    kMergedNet,
    kSplitNet,
    kNetCount,
    kLongLine,
    kKindCount,
  };

  // The net being read, as the schematic meant it: an empty line too many
  // cuts it into two written nets, a missing one writes two in one.
  struct OpenNet {
    bool open = false;
    TextBuffer name;  // copied for every net: kept out of the string class's slow path
    std::size_t line = 0;
    std::optional<std::size_t> announced;
    std::size_t records = 0;
  };

  // Tells `text()` at `line`, or only counts it past kDetailedPerKind.
  template <typename Text>
  void Warn(Kind kind, std::size_t line, Text&& text);
  void CloseNet();
  // A net header that is the first record after an empty line too many.
  void SplitNet(std::string_view header, std::size_t comma, std::size_t line);
  void OpenNewNet(std::string_view name, std::size_t line, std::optional<std::size_t> announced);
  void CheckLongLine(std::size_t written, std::size_t line, const std::string& what);
  bool LooksLikePinRecord(std::string_view header, std::size_t comma) const;
  void UnknownReference(std::string_view reference, std::size_t line);
  void LoneCommaRecord(std::string_view record, std::size_t comma, std::size_t line);
  // Part() for every record its quick path does not take.
  void OtherPart(std::string_view record, std::size_t comma, std::size_t line, std::size_t written);
  // Pin() for every record its quick path does not take.
  void OtherPin(std::string_view record, std::size_t comma, std::size_t second, std::size_t line);
  void CheckPin(std::string_view record, std::size_t line);
  // Whether the part list holds `reference`, its `length` bytes packed into a word.
  void LookUp(std::uint64_t reference, std::size_t length, std::size_t line);

  std::vector<ConversionWarning> warnings_;
  std::array<std::size_t, kKindCount> counted_{};
  std::array<std::size_t, kKindCount> firstUncounted_{};  // line of the first one only counted

  ReferenceSet parts_;
  std::unordered_set<std::string> droppedParts_;  // part records after an early empty line
  std::size_t partListLine_ = 0;
  std::optional<std::size_t> partsAnnounced_;
  std::size_t partsConverted_ = 0;
  std::size_t partListEnd_ = 0;
  std::size_t dropped_ = 0;

  std::size_t netListLine_ = 0;
  std::optional<std::size_t> netsAnnounced_;
  std::size_t nets_ = 0;    // nets written
  std::size_t splits_ = 0;  // of them, pieces of a net cut by an empty line
  std::size_t merges_ = 0;  // nets written inside the one before
  OpenNet net_;
  bool split_ = false;             // the net being written is the rest of a cut one
  std::string splitName_;          // and then this is its name
  // The longest record OtherPin() has seen in the net being written: where
  // a pin line too long comes from, as only a long record makes one.
  std::size_t longestRecord_ = 0;
  std::size_t longestRecordLine_ = 0;

  // The first unknown references warned about, so a reference used by many
  // pins is told once, with how many pins use it.
  struct Unknown {
    std::string reference;
    std::size_t warning;  // index into warnings_
    std::size_t pins;
  };
  std::vector<Unknown> unknown_;
};

inline void NetlistChecks::Part(std::string_view record, std::size_t comma, std::size_t line,
                                std::size_t written) {
  ++partsConverted_;
  // The usual part, new to the list, with a short part line.
  std::uint64_t number;
  if (std::endian::native == std::endian::little && record.size() >= 8 && comma >= 2 && comma <= 8 &&
      written <= kReaderLineLimit) {
    std::uint64_t head = word_bytes::Load(record.data());
    if (IsLetterAndNumber(head, comma, number) &&
        parts_.InsertNewSingleByte(static_cast<unsigned char>(head), number)) {
      return;
    }
  }
  OtherPart(record, comma, line, written);
}

inline void NetlistChecks::Pin(std::string_view record, std::size_t comma, std::size_t second,
                               std::size_t line) {
  using namespace word_bytes;
  ++net_.records;
  std::size_t size = record.size();
  // The usual pin, "U12,IP,3": eight to sixteen bytes, no blank, and a
  // reference of a letter and a number whose part is in the list.
  // OtherPin() takes every other record, among them any long enough to
  // make a pin line too long for a reader.
  std::uint64_t number;
  if (std::endian::native == std::endian::little && second != std::string_view::npos && comma >= 2 &&
      comma <= 8 && size >= 8 && size <= 16) {
    std::uint64_t head = Load(record.data());
    if (!AnyBlankOrControl(head, Load(record.data() + size - 8)) && IsLetterAndNumber(head, comma, number) &&
        parts_.HasSingleByteBit(static_cast<unsigned char>(head), number)) {
      return;
    }
  }
  OtherPin(record, comma, second, line);
}

}  // namespace korvane
