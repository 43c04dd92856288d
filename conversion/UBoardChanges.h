#pragma once

// What changed on the board since the last conversion: the PADS netlist
// about to be replaced against the one replacing it, in the board's terms
// (parts added, removed or re-typed, pins that joined, left or moved between
// nets, nets added, removed or renamed) rather than as a diff of lines.
//
// Both sides are read by one set of rules (BoardNetlist), from the text as
// the .asc holds it: the old side from the file, the new side from the lines
// the conversion writes, as it writes them. So a line is never read two ways.
//
// Names are compared with the letters A to Z folded to one case, as PADS
// tells none apart; the order of a net's pins and the way they are packed
// into lines mean nothing. ISIS numbers the nets it names itself ("#00042")
// afresh at each export: such a net is known by its pins, not its name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One side of the comparison: the parts and nets of a PADS netlist, each
// name as written (bytes), kept in one block of bytes so that a board of a
// million parts costs little more than its text.
class BoardNetlist {
 public:
  // A line of the *PART* section, "R1 1k@RES40": the reference up to the
  // first blank, the part type and decal after it. False when the line has
  // no blank.
  bool AddPart(std::string_view line);
  // A net, from its "*SIGNAL* " line's name; its pins follow.
  void AddNet(std::string_view name);
  // Pin references ("R1.2") separated by blanks or line ends, of the net
  // added last.
  void AddPins(std::string_view pins);

  std::size_t PartCount() const noexcept { return parts_.size(); }
  std::size_t NetCount() const noexcept { return nets_.size(); }
  std::size_t PinCount() const noexcept { return pins_.size(); }

  // A name: where it stands in the bytes, and its hash with A-Z folded.
  struct Name {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
  };
  struct Part {
    Name reference;
    Name rest;  // "1k@RES40"
  };
  struct Net {
    Name name;
    std::size_t firstPin = 0;  // into pins(); the next net's is its end
  };
  const std::vector<Part>& parts() const noexcept { return parts_; }
  const std::vector<Net>& nets() const noexcept { return nets_; }
  const std::vector<Name>& pins() const noexcept { return pins_; }
  std::string_view Text(const Name& name) const { return {bytes_.data() + name.offset, name.length}; }

 private:
  Name Keep(std::string_view text);
  std::string bytes_;
  std::vector<Part> parts_;
  std::vector<Net> nets_;
  std::vector<Name> pins_;
};

// The old side: the file at `path` (through its links: the file a
// replacement of `path` replaces), when it is a regular file whose first line
// is the PADS header and whose *PART* and *NET* sections read whole, up to
// *END*. Nothing for any other file, for one that cannot be read, or for a
// line the rules above cannot read (one edited by hand); it raises nothing
// but std::bad_alloc.
std::optional<BoardNetlist> ReadPadsBoard(const std::string& path);

struct BoardChange {
  enum class Kind {
    PartAdded,    // subject: reference; after: "TYPE@DECAL"
    PartRemoved,  // subject: reference; before
    PartChanged,  // subject: reference; before, after
    PinJoined,    // subject: "REF.PIN"; after: the net
    PinLeft,      // subject: "REF.PIN"; before: the net it left
    PinMoved,     // subject: "REF.PIN"; before, after: nets
    NetAdded,     // subject: the net
    NetRemoved,   // subject: the net
    NetRenamed,   // before, after: the names; subject: the new name
  };
  Kind kind;
  std::string subject;  // bytes as written, as are before and after
  std::string before;
  std::string after;
};

struct BoardChanges {
  std::string compared;             // the old file, as the replacement reaches it
  std::vector<BoardChange> changes;  // parts by reference, pins by reference, then nets
  std::size_t renumbered = 0;       // unnamed nets ("#00042") numbered anew, same pins
};

// What changed from `before` to `after`, or nothing when the two have so
// little in common (a quarter of their parts and of their connections at
// most) that `before` is another board's netlist, whose comparison would
// only list everything.
std::optional<BoardChanges> CompareBoards(const BoardNetlist& before, const BoardNetlist& after);

// Whether a net name is one ISIS makes up for a net without a label: "#"
// and digits.
bool IsUnnamedNet(std::string_view name);

// --- Texts (UTF-8), for the converter and the window alike ---

// One change, as a script may read it:
//   "composant ajouté : C9 100n@CAP10"
//   "composant retiré : R7 10k@RES40"
//   "composant changé : R3 : 10k@RES40 → 4k7@RES40"
//   "broche connectée : C9.1 sur GND"
//   "broche déconnectée : R7.1 de VCC"
//   "broche déplacée : U1.3 : SDA → SCL"
//   "net ajouté : SCL", "net retiré : #00012", "net renommé : SDA → I2C_SDA"
std::string ChangeLine(const BoardChange& change);

// "2 composants ajoutés, 1 retiré, 1 empreinte changée, 3 broches
// déplacées", "3 nets sans nom renumérotés" last; "" when nothing changed
// and nothing was renumbered.
std::string ChangesSummary(const BoardChanges& changes);

// "1 net sans nom renuméroté", "3 nets sans nom renumérotés".
std::string RenumberedNetsText(std::size_t count);

// "1 changement", "12 changements", "aucun changement": the renumbered nets
// are not changes.
std::string ChangesCount(const BoardChanges& changes);

}  // namespace korvane
