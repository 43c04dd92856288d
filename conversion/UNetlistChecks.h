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

namespace korvane {

class LineReader;

// The references of the part list. Most references are letters followed by
// a number (R12, U3): those are one bit in a bitmap per prefix, small enough
// to stay in the processor's cache at a million parts. Any other reference
// goes into a hash set.
class ReferenceSet {
 public:
  // False when `reference` was already there.
  bool Insert(std::string_view reference);
  bool Contains(std::string_view reference) const;
  // A reference of the set equal to `reference` but for ASCII letter case;
  // empty when there is none. Slow: for the few references warned about.
  std::string SameButForCase(std::string_view reference) const;
  bool Empty() const { return prefixCount_ == 0 && others_.empty(); }

 private:
  struct Prefix {
    std::uint64_t packed = 0;  // up to 8 bytes, zero padded
    std::size_t length = 0;
    std::vector<std::uint64_t> bits;
  };
  static constexpr std::size_t kMaxPrefixes = 64;

  // Splits `reference` into a known-shape prefix and number; false when it
  // has another shape.
  static bool Split(std::string_view reference, std::uint64_t& packed, std::size_t& length,
                    std::uint64_t& number);
  Prefix* Find(std::uint64_t packed, std::size_t length);
  const Prefix* Find(std::uint64_t packed, std::size_t length) const;

  std::array<Prefix, kMaxPrefixes> prefixes_;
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

  struct OpenNet {
    std::string name;
    std::size_t line = 0;
    std::optional<std::size_t> announced;
    std::size_t records = 0;
  };

  void Warn(Kind kind, std::size_t line, std::string text);
  void CloseNet();
  void CheckLongLine(std::size_t written, std::size_t line, const std::string& what);
  bool LooksLikePinRecord(std::string_view header) const;
  void UnknownReference(std::string_view reference, std::size_t line);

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
  std::optional<OpenNet> net_;  // the net being read, as the schematic meant it
  std::string written_;      // the name of the net being written
  std::size_t longestPin_ = 0;
  std::size_t longestPinLine_ = 0;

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
