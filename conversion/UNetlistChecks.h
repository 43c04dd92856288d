#pragma once

// Netlist checks: they watch the one-pass conversion go by and say, in
// French, what the conversion rules silently drop and what a PADS reader
// will read differently from the schematic. They read the records as the
// converter split them and never change a byte of the output. Memory grows
// with the part list (to find duplicate and unknown references), never with
// the rest of the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionStats.h"
#include "UReferenceSet.h"
#include "USdfRecords.h"
#include "UTextBuffer.h"
#include "UWordBytes.h"

namespace korvane {

// How the text ended, when a NUL byte ended it: its line, and the first line
// of text that follows it (empty when only padding does).
struct NulEnd {
  std::size_t line = 0;  // 0: no NUL byte
  std::string_view textAfter;
};

class NetlistChecks {
 public:
  NetlistChecks() = default;
  // It points into itself.
  NetlistChecks(const NetlistChecks&) = delete;
  NetlistChecks& operator=(const NetlistChecks&) = delete;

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
  // A record of the net block. Nearly every record is a plain pin, a type
  // that begins with a letter, no blank and no control byte, whose part is
  // then only looked up, later. (Measured with callgrind at a million
  // ISIS-shaped parts: the checks look at 5.6 million records, where every
  // instruction of this path is 1 % of what they cost.) Never inlined into
  // the converter's loop: there it cost 120 M instructions more, of the
  // registers the loop then saves and restores.
  [[gnu::noinline]] void Record(const NetRecord& record, std::size_t line) {
    ++net_.records;
    if (record.line.size() > longestRecord_) {
      longestRecord_ = record.line.size();
      longestRecordLine_ = line;
    }
    if (record.HasPin()) {
      auto typeStart = static_cast<unsigned char>(record.line[record.first + 1]);
      if (typeStart != ' ' && typeStart - unsigned{'0'} >= 10 && !HasBlankOrControl(record.line) &&
          Locate(record.line, record.first, next_->place)) {
        // Every call past this point is the last thing done, so that the
        // path saves and restores fewer registers.
        if (lookAhead_) return Wait(line, false);
        if (!parts_.Contains(next_->place)) return UnknownPlace(line);
        return;
      }
    }
    CheckRecord(record, line);
  }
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
    // Copied for every net: appended to a buffer, inline, not assigned to a
    // string.
    TextBuffer name;
    std::size_t line = 0;
    std::optional<std::size_t> announced;
    std::size_t records = 0;
  };

  // Tells `text()` at `line`, or only counts it past kDetailedPerKind.
  template <typename Text>
  void Warn(Kind kind, std::size_t line, Text&& text);
  // Warns that the line written for `what` is longer than kReaderLineLimit.
  void WarnLongLine(std::size_t written, std::size_t line, const std::string& what);
  // Part() past its quick path, for a part with a blank, a dot, a long line
  // or a reference of more than 15 bytes.
  void PartOneByOne(const PartRecord& part, std::size_t line, std::size_t written);
  void DuplicatePart(std::string_view reference, std::size_t line);
  void CheckQuotedFields(const PartRecord& part, std::size_t line);
  void CheckNetName(const NetHeader& header, std::size_t line);
  bool IsRecordInHeaderPlace(const NetHeader& header) const;
  void OpenNewNet(std::string_view name, std::size_t line, std::optional<std::size_t> announced);
  void CloseNet();
  void SplitNet(const NetHeader& header, std::size_t line);
  void MergedNet(const NetRecord& record, std::size_t count, std::size_t line);
  // Works out the place of the reference that ends at `end` of `line`, for
  // a part or a pin: one that fits the line's first word is read off that
  // word.
  bool Locate(std::string_view line, std::size_t end, ReferenceSet::Place& place) const {
    if (line.size() >= 8 && end <= 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data(), sizeof word);
      return parts_.LocateWord(word, end, place);
    }
    return parts_.Locate(line.substr(0, end), place);
  }
  // Record() past its quick path: every record that is not a plain pin.
  void CheckRecord(const NetRecord& record, std::size_t line);
  // Inserts the parts and looks up the pins' parts that wait, in order. Any
  // hook that may warn at a line a waiting one stands at, or about a part's
  // reference, calls it first, so that warnings come out as they would one
  // by one.
  void LookUpWaiting();
  void UnknownReference(std::string_view reference, std::size_t line);
  // UnknownReference() for the reference of `*next_`.
  void UnknownPlace(std::size_t line);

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

  // The plain parts and pins whose references go into the part list or are
  // looked up there together, a few dozen at a time: at a million parts in
  // any order nearly every lookup waits for memory, and these wait
  // together. (Measured on one core at a million ISIS-shaped parts: one by
  // one, the lookups cost 0.45 s of the 0.50 s the checks added to a 0.43 s
  // conversion.)
  struct Waiting {
    ReferenceSet::Place place;
    std::size_t line;
  };
  static constexpr std::size_t kLookedUpTogether = 32;
  // Takes the place `*next_` was made ready for: a part's to insert, or a
  // pin's part to look up. Parts and pins never wait together.
  void Wait(std::size_t line, bool parts) {
    next_->line = line;
    waitingParts_ = parts;
    if (++next_ == waiting_.data() + kLookedUpTogether) LookUpWaiting();
  }
  std::array<Waiting, kLookedUpTogether> waiting_;
  // The first that does not wait: a pointer, not a count, so that the
  // records' path does not work out its address again after each store.
  Waiting* next_ = waiting_.data();
  bool waitingParts_ = false;
  // Whether they wait at all: the set of a part list of some thousand parts
  // stays in the processor's cache, and its lookups are made at once.
  bool lookAhead_ = false;
  static constexpr std::size_t kLeastPartsLookedAhead = 32768;
};

}  // namespace korvane
