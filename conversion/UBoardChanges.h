#pragma once

// What changed on the board since the last conversion: the PADS netlist
// about to be replaced against the one replacing it, in the board's terms
// (parts added, removed or re-typed, pins that joined, left or moved between
// nets, nets added, removed or renamed) rather than as a diff of lines.
//
// The old side is read from the file line by line as the new side is met,
// part line by part line and net by net, as the conversion writes it
// (BoardComparison); the new side is never read back from what was written.
//
// Names are compared with the letters A to Z folded to one case, as PADS
// tells none apart; the order of a net's pins and the way they are packed
// into lines mean nothing. ISIS numbers the nets it names itself ("#00042")
// afresh at each export: such a net is known by its pins, not its name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UBoardChange.h"
#include "UOldBoard.h"
#include "UTextBuffer.h"

namespace korvane {

// Parts and nets of a PADS netlist that the comparison keeps, each name as
// written (bytes), all in one block of text. A net's pins stay the text of
// its pin lines: the comparison reads them one by one only in the nets that
// differ.
class BoardNetlist {
 public:
  // A line of the *PART* section, "R1 1k@RES40": the reference up to the
  // first blank, the part type and decal after it. False when the line has
  // no blank.
  bool AddPart(std::string_view line);
  // A net, from its "*SIGNAL* " line's name; its pins follow.
  void AddNet(std::string_view name);
  // The pin lines of the net added last, each ended by CR LF: pin
  // references ("R1.2") separated by blanks.
  void AddPins(std::string_view lines);

  std::size_t PartCount() const noexcept { return parts_.size(); }
  std::size_t NetCount() const noexcept { return nets_.size(); }

  std::string_view Reference(std::size_t part) const {
    const Part& p = parts_[part];
    return {text_.View().data() + p.offset, p.referenceLength};
  }
  std::string_view Rest(std::size_t part) const {  // "1k@RES40"
    const Part& p = parts_[part];
    return {text_.View().data() + p.offset + p.referenceLength + 1, p.restLength};
  }
  std::string_view NetName(std::size_t net) const {
    const Net& n = nets_[net];
    return {text_.View().data() + n.nameOffset, n.nameLength};
  }
  // The net's pin lines, pins separated by blanks and line ends.
  std::string_view PinText(std::size_t net) const {
    const Net& n = nets_[net];
    return {text_.View().data() + n.pinOffset, n.pinLength};
  }

 private:
  // The part line at `offset` in the text.
  bool MarkPart(std::uint64_t offset, std::string_view line);

  struct Part {
    std::uint64_t offset = 0;  // the reference, a blank, the rest
    std::uint32_t referenceLength = 0;
    std::uint32_t restLength = 0;
  };
  struct Net {
    std::uint64_t nameOffset = 0;
    std::uint64_t pinOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t pinLength = 0;
  };
  TextBuffer text_;
  std::vector<Part> parts_;
  std::vector<Net> nets_;
};

// The old board compared with the new text as the conversion writes it,
// part line by part line and net by net. The same converter wrote both in
// the same order, so each new item is mostly the old one it stands beside,
// a little further on after a few were removed: the old file is read along
// with the new text, only what differs is kept, and what was set aside is
// matched at the end.
//
// Parts are compared by reference, pins net by net (one that is in two
// nets of a side, as a netlist may say, joins or leaves each on its own),
// nets by label or else by their pins. When under a quarter of the
// references are on both sides the old file is another board's: there is
// no report, and nothing more is kept nor read from the moment that is
// known.
class BoardComparison {
 public:
  explicit BoardComparison(std::unique_ptr<OldBoard> before);
  ~BoardComparison();
  BoardComparison(const BoardComparison&) = delete;
  BoardComparison& operator=(const BoardComparison&) = delete;

  // A *PART* line as written, "R1 10k@RES40", without its line end.
  // Raises nothing: out of memory, the comparison stops and Finish() says
  // nothing.
  void Part(std::string_view line);
  // A net as written: its name and its pin lines. Raises nothing either.
  void Net(std::string_view name, std::string_view pinLines);
  // What changed, once the new text is whole; nothing for another board's
  // netlist, or when memory ran out. Raises nothing.
  std::optional<BoardChanges> Finish();

 private:
  void WalkPart(std::string_view line);
  void WalkNet(std::string_view name, std::string_view pinLines);
  void ComparePart(std::string_view reference, std::string_view oldRest, std::string_view rest);
  void SetPartAside(const std::string& line);
  void SetNetAside(const std::string& name, const std::string& pins, std::uint32_t match);
  bool SetRestOfPartsAside();
  void IndexParts();
  void FinishParts();
  void Abandon();
  void IndexNets();
  void Match(std::uint32_t oldNet, std::uint32_t keptNet);
  void MatchNetsSetAside();
  void ReportNets();
  void ComparePins();

  std::unique_ptr<OldBoard> stream_;
  BoardNetlist old_;   // the old parts and nets set aside, or paired with other pins
  BoardNetlist kept_;  // the new parts and nets not paired as they came, or paired with other pins
  struct Indexes;
  std::unique_ptr<Indexes> indexes_;  // of the old side, once the walk has lost its way
  struct Ahead;
  std::unique_ptr<Ahead> ahead_;  // the old items read ahead of the walk
  bool abandoned_ = false;
  bool partsDone_ = false;
  std::size_t lost_ = 0;                        // new items in a row not paired
  std::size_t partsWritten_ = 0;
  std::size_t commonParts_ = 0;
  std::size_t renumbered_ = 0;
  std::vector<bool> oldPartPaired_;
  std::vector<std::uint32_t> oldMatch_;   // each old net's kept net, kNone, or paired with the same pins
                                          // (old_'s nets)
  std::vector<std::uint32_t> keptMatch_;  // each kept net's old net, or kNone
  std::vector<BoardChange> parts_, pins_, nets_;
};

// Whether a net name is one ISIS makes up for a net without a label: "#"
// and digits.
bool IsUnnamedNet(std::string_view name);

}  // namespace korvane
