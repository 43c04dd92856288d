#pragma once

// Netlist checks: they watch the one-pass conversion go by and say, in
// French, what the conversion rules silently drop and what a PADS reader
// will read differently from the schematic. They read the records as the
// converter split them and never change a byte of the output. Memory grows
// with the part list (to find duplicate and unknown references), never with
// the rest of the file.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionStats.h"
#include "UReferenceSet.h"
#include "USdfRecords.h"

namespace korvane {

// How the text ended, when a NUL byte ended it: its line, and the first line
// of text that follows it (empty when only padding does).
struct NulEnd {
  std::size_t line = 0;  // 0: no NUL byte
  std::string_view textAfter;
};

class NetlistChecks {
 public:
  // The hooks, in the order the conversion meets the lines; `line` is the
  // 1-based source line. Each is called once the conversion has accepted the
  // line, so a line that fails the conversion is never checked.
  void PartListHeader(std::string_view header, std::size_t line);
  // A part record and the length of the part line written for it.
  void Part(const PartRecord& part, std::size_t line, std::size_t written);
  // The name a footprint table gave the package of the part just told.
  void RenamedPackage(std::string_view name, std::size_t line);
  // The empty line that ends the part list.
  void PartListEnd(std::size_t line);
  // A line dropped between that empty line and the net list.
  void Gap(std::string_view dropped);
  void NetListHeader(std::string_view header, std::size_t line);
  // A line where a net header stands.
  void Net(const NetHeader& header, std::size_t line);
  // A record of the net block.
  void Record(const NetRecord& record, std::size_t line);
  // The end of a net block and the length of its longest pin line.
  void NetEnd(std::size_t longestWritten);
  // The line that ended the net list; `atEnd` when it is the end of the text
  // itself, which `nul` then tells more of.
  void NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul);

  // The warnings, in source-line order; call once, after NetListEnd().
  std::vector<ConversionWarning> Finish();

  // After this many warnings of one kind, the others of that kind are only
  // counted, into one last warning.
  static constexpr std::size_t kDetailedPerKind = 5;
  // The longest line a PADS reader that reads in 1 KiB pieces takes whole.
  static constexpr std::size_t kReaderLineLimit = 1023;

  // The kinds of warnings only counted past kDetailedPerKind. Each has its
  // last warning's texts, in this order, in UNetlistChecks.cpp's kSummaries.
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
    kNetName,
    kQuotedComma,
    kRenamedPackage,
    kKindCount,
  };

 private:
  // That last warning: how many more of `kind` there were.
  static std::string Summary(Kind kind, std::size_t more);

  // The net being read, as the schematic meant it: an empty line too many
  // cuts it into two written nets, a missing one writes two in one.
  struct OpenNet {
    bool open = false;
    std::string name;
    std::size_t line = 0;
    std::optional<std::size_t> announced;
    std::size_t records = 0;
  };

  // Tells `text()` at `line`, or only counts it past kDetailedPerKind.
  template <typename Text>
  void Warn(Kind kind, std::size_t line, Text&& text);
  // Warns that the line written for `what` is longer than kReaderLineLimit.
  void WarnLongLine(std::size_t written, std::size_t line, const std::string& what);
  void CheckQuotedFields(const PartRecord& part, std::size_t line);
  void CheckNetName(const NetHeader& header, std::size_t line);
  bool IsRecordInHeaderPlace(const NetHeader& header) const;
  void OpenNewNet(std::string_view name, std::size_t line, std::optional<std::size_t> announced);
  void CloseNet();
  void SplitNet(const NetHeader& header, std::size_t line);
  void MergedNet(const NetRecord& record, std::size_t count, std::size_t line);
  // Record() past its quick path: every record that is not a plain pin.
  void CheckRecord(const NetRecord& record, std::size_t line);
  void UnknownReference(std::string_view reference, std::size_t line);

  std::vector<ConversionWarning> warnings_;
  std::array<std::size_t, kKindCount> counted_{};
  std::array<std::size_t, kKindCount> firstUncounted_{};  // line of the first one only counted

  ReferenceSet parts_;
  ReferenceSet droppedParts_;  // part records after an early empty line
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
  bool split_ = false;     // the net being written is the rest of a cut one
  std::string splitName_;  // and then this is its name
  // The longest record of the net being written: only a long record makes a
  // pin line too long for a reader.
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

}  // namespace korvane
