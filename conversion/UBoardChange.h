#pragma once

// A change on the board since its last conversion, as the comparison of the
// old .asc with the new one finds it (UBoardChanges.h) and as both front ends
// tell it (UBoardChangesText.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// PADS tells no letter case apart: two names are one when they differ only
// in the case of the letters A to Z.
inline char FoldedLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
inline bool SameBoardName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The same converter wrote both: the bytes are nearly always the same.
  if (a == b) return true;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (FoldedLetter(a[k]) != FoldedLetter(b[k])) return false;
  }
  return true;
}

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

}  // namespace korvane
