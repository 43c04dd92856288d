#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "UConversionError.h"
#include "ULineReader.h"
#include "UNetlistChecks.h"

namespace korvane {

// The source's lines followed by the end marker "*", which ends the net list
// at the latest; reading on past it is an index error. It knows where each
// line stands, so the failures of the netlist's content are built here.
class MarkedLines {
 public:
  // `head` gives the source's first bytes, read whole, once a failure needs
  // them.
  MarkedLines(LineReader& reader, std::function<std::string_view()> head) : reader_(reader), head_(std::move(head)) {}

  // The next line, or false when even the end marker has been read.
  [[gnu::always_inline]] bool TryNext(std::string_view& line) {
    if (reader_.Next(line)) return true;
    if (markerRead_) return false;
    markerRead_ = true;
    line = "*";
    return true;
  }

  [[gnu::always_inline]] std::string_view Next() {
    std::string_view line;
    if (!TryNext(line)) throw Error(ConversionErrorKind::ReadPastEnd, {});
    return line;
  }

  // Drops lines up to the first that contains `marker` and returns it,
  // showing each dropped line to `dropped`; fails with `missing` when the
  // lines run out first.
  template <typename Dropped>
  std::string_view SkipTo(std::string_view marker, ConversionErrorKind missing, Dropped&& dropped) {
    std::string_view line;
    for (;;) {
      if (!TryNext(line)) throw Error(missing, {});
      if (line.find(marker) != std::string_view::npos) return line;
      dropped(line);
    }
  }
  std::string_view SkipTo(std::string_view marker, ConversionErrorKind missing) {
    return SkipTo(marker, missing, [](std::string_view) {});
  }

  // Whether the lines have run out: the end marker has been read.
  bool AtEnd() const { return markerRead_; }

  // 1-based number of the line read last; the end marker counts as the line
  // after the last one.
  std::size_t LineNumber() const { return reader_.LineNumber() + (markerRead_ ? 1 : 0); }

  // Whether a NUL byte ended the text, and what follows it: the reader's to
  // say, as only it has seen the bytes past the NUL.
  NulEnd EndingNul() {
    NulEnd nul{reader_.NulLine(), {}};
    if (markerRead_ && nul.line != 0) nul.textAfter = reader_.LineAfterNul();
    return nul;
  }

  // The failure `kind` of the netlist's content at `line`, the line read
  // last. Bytes that are no text at all are said to be so; when the end
  // marker stood where a record or section was due, what is missing is the
  // next thing the file should have held, at no line.
  ConversionError Error(ConversionErrorKind kind, std::string_view line) const;

 private:
  LineReader& reader_;
  std::function<std::string_view()> head_;
  bool markerRead_ = false;
};

}  // namespace korvane
