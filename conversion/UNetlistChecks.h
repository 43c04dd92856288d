#pragma once

// Netlist checks: they watch the one-pass conversion go by and say, in
// French, what the conversion rules silently drop and what a PADS reader
// will read differently from the schematic. They never change a byte of the
// output. Memory grows with the part list (to find duplicate and unknown
// references), never with the rest of the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "UFileAsc.h"
#include "UTextBuffer.h"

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

// The references of the part list. Most references are letters followed by
// a number (R12, U3): those are one bit in a bitmap per prefix, small enough
// to stay in the processor's cache at a million parts. Any other reference
// goes into a hash set.
class ReferenceSet {
 public:
  ReferenceSet();
  // False when `reference` was already there.
  bool Insert(std::string_view reference, const RecordShape& shape);
  bool Contains(std::string_view reference, const RecordShape& shape) const;
  bool Contains(std::string_view reference) const;
  // Whether the bitmaps hold the reference made of `prefix` (its `length`
  // bytes packed into a word) and `number`: the quick yes for most pins.
  bool HasBit(std::uint64_t prefix, std::size_t length, std::uint64_t number) const;
  // The bitmap word that would hold that reference, or null when there is
  // none; valid until the next Insert().
  const std::uint64_t* BitWord(std::uint64_t prefix, std::size_t length, std::uint64_t number) const;
  bool InOthers(std::string_view reference) const;
  // The same for the reference that begins `record`, up to its first comma.
  bool InsertRecord(std::string_view record);
  bool ContainsRecord(std::string_view record) const;
  // A reference of the set equal to `reference` but for ASCII letter case;
  // empty when there is none. Slow: for the few references warned about.
  std::string SameButForCase(std::string_view reference) const;

 private:
  struct Prefix {
    std::uint64_t packed = 0;  // up to 8 bytes, zero padded
    std::size_t length = 0;
    std::vector<std::uint64_t> bits;
  };
  static constexpr std::size_t kMaxPrefixes = 64;
  static constexpr std::size_t kSlots = 256;  // a prefix's hash -> 1 + its index

  static std::size_t Slot(std::uint64_t packed, std::size_t length);
  const Prefix* Find(std::uint64_t packed, std::size_t length) const;
  Prefix* Add(std::uint64_t packed, std::size_t length);

  std::array<Prefix, kMaxPrefixes> prefixes_;
  std::array<std::uint8_t, kSlots> slots_{};
  std::size_t prefixCount_ = 0;
  std::size_t inserted_ = 0;
  std::unordered_set<std::string> others_;
};

// A pin the quick path has cleared but for whether its part is in the list.
struct QueuedPin {
  std::uint64_t reference = 0;  // its bytes, packed
  std::size_t length = 0;
  std::size_t line = 0;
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
  // A part record and the length of the part line written for it.
  void Part(std::string_view record, std::size_t line, std::size_t written);
  // The empty line that ends the part list.
  void PartListEnd(std::size_t line);
  // A line dropped between that empty line and the net list.
  void Gap(std::string_view dropped, std::size_t line);
  void NetListHeader(std::string_view header, std::size_t line);
  // A net header and the length of its "*SIGNAL* " line.
  void Net(std::string_view header, std::size_t line, std::size_t written);
  void Pin(std::string_view record, std::size_t line);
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
  void OpenNewNet(std::string_view name, std::size_t line, std::optional<std::size_t> announced);
  void CheckLongLine(std::size_t written, std::size_t line, const std::string& what);
  bool LooksLikePinRecord(std::string_view header, std::size_t comma) const;
  void UnknownReference(std::string_view reference, std::size_t line);
  void LoneCommaRecord(std::string_view record, std::size_t comma, std::size_t line);
  // Pin() for every record its quick path does not take. Pin() looks up
  // the pins queued before it first, so that warnings keep the file's order.
  void CheckPin(std::string_view record, std::size_t line);
  void LookUpQueued();
  void Missing(const QueuedPin& pin);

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
  std::size_t longestRecord_ = 0;  // of the net being written, where a long pin line comes from
  std::size_t longestRecordLine_ = 0;

  // Pins of the quick path waiting for their part to be looked up: at a
  // million parts the bitmaps no longer sit in the nearest cache, and a
  // batch of lookups costs far less than the same lookups one by one.
  static constexpr std::size_t kQueuedPins = 64;
  std::array<QueuedPin, kQueuedPins> queue_{};
  std::size_t queued_ = 0;

  // The first unknown references warned about, so a reference used by many
  // pins is told once, with how many pins use it.
  struct Unknown {
    std::string reference;
    std::size_t warning;  // index into warnings_
    std::size_t pins;
  };
  std::vector<Unknown> unknown_;
};

}  // namespace korvane
