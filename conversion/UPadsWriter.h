#pragma once

// The PADS ASCII netlist as the conversion writes it, piece by piece, in the
// order of the file: the head and the part list's opening, one line a part,
// the net list's opening, one header and pin lines a net, the end. Every
// line ends in CR LF, as PADS' own files do.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "UConversionStats.h"
#include "UFootprintTable.h"
#include "UPinOrder.h"
#include "USdfRecords.h"
#include "UTextBuffer.h"

namespace korvane {

// The first line of every file the converter writes, and what tells a file
// it wrote before.
inline constexpr std::string_view kPadsHeader = "!PADS-POWERPCB-V3.0-BASIC!";
inline constexpr std::string_view kCrLf = "\r\n";

// The header line, the cluster and the part list's opening.
void AppendPadsHead(TextBuffer& out);

// "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8", appended to `out`. A package
// that a rule of `footprints` matches takes that rule's name and is counted
// in `renamed`; the name is returned then (empty otherwise), valid until
// `out` grows.
std::string_view AppendPartLine(const PartRecord& part, TextBuffer& out, const FootprintTable* footprints = nullptr,
                                std::size_t* renamed = nullptr,
                                NetlistEncoding encoding = NetlistEncoding::Windows1252);

// The end of the part list and the net list's opening.
void AppendNetListHead(TextBuffer& out);

// "*SIGNAL* NAME" and its line end; returns where the name starts in `out`.
std::size_t AppendNetHeader(std::string_view name, TextBuffer& out);

// "R1,PS,2" -> "R1.2"; a record with a single comma gives nothing.
inline void AppendPinReference(const NetRecord& record, TextBuffer& out) {
  if (!record.HasPin()) return;
  const char* line = record.line.data();
  const std::size_t size = record.line.size();
  const std::size_t first = record.first;
  const std::size_t pin = size - record.second - 1;
  if (size >= 8 && first <= 16 && pin <= 8) {
    // The usual record ("U12,PS,3"), a word at a time and without a branch
    // on its lengths, which vary from record to record: the line's first
    // eight bytes, the eight that end its reference (the same ones when it
    // is shorter), the dot, and the line's last eight shifted down to the
    // pin. What the words leave past the end is not part of the text.
    auto load = [line](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, line + at, 8);
      return word;
    };
    const std::size_t refEnd = std::max<std::size_t>(first, 8) - 8;
    const std::uint64_t head = load(0);
    const std::uint64_t end = load(refEnd);
    const std::uint64_t tail = load(size - 8);
    const std::uint64_t pinBytes = pin == 0 ? 0 : tail >> (8 * (8 - pin));
    char* to = out.Reserve(first + 1 + 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + refEnd, &end, 8);
    to[first] = '.';
    std::memcpy(to + first + 1, &pinBytes, 8);
    out.Commit(first + 1 + pin);
    return;
  }
  char* to = out.Reserve(first + 1 + pin);
  TextBuffer::CopySmall(to, line, first);
  to[first] = '.';
  TextBuffer::CopySmall(to + first + 1, line + record.second + 1, pin);
  out.Commit(first + 1 + pin);
}

// Appends the pins of one net, sorted and packed into lines: a line is closed
// as soon as it passes PinLineLimit bytes; empty references add neither text
// nor space. Returns the length of the longest line. The entries are pieces
// of `pins` that do not overlap, so the room is taken once for the whole
// net: each pin needs at most its bytes and a space, each line its CR LF,
// and the last copy sixteen bytes more.
inline std::size_t AppendPinLines(const TextBuffer& pins, const std::vector<PinCollator::Entry>& sorted,
                                  TextBuffer& out) {
  char* const start = out.Reserve(pins.size() + 3 * sorted.size() + 16);
  char* to = start;
  const char* const from = pins.data();
  // Nearly every pin is at most sixteen bytes, with sixteen to read in
  // `pins` from its start: two words copied whatever its length, which
  // varies from pin to pin, so that no branch on it is mispredicted.
  const std::size_t readable = pins.capacity();
  auto copy = [&](const PinCollator::Entry& pin) {
    if (pin.length <= 16 && pin.offset + 16 <= readable) {
      std::uint64_t words[2];
      std::memcpy(words, from + pin.offset, 16);
      std::memcpy(to, words, 16);
    } else {
      TextBuffer::CopySmall(to, from + pin.offset, pin.length);
    }
    to += pin.length;
  };
  std::size_t longest = 0;
  std::size_t k = 0;
  while (k < sorted.size()) {
    char* const line = to;
    copy(sorted[k]);
    for (++k; k < sorted.size();) {
      const PinCollator::Entry& pin = sorted[k++];
      if (pin.length != 0 && to != line) *to++ = ' ';
      copy(pin);
      if (static_cast<std::size_t>(to - line) > PinLineLimit) break;
    }
    longest = std::max(longest, static_cast<std::size_t>(to - line));
    *to++ = '\r';
    *to++ = '\n';
  }
  out.Commit(static_cast<std::size_t>(to - start));
  return longest;
}

// The end of the net list and of the file.
void AppendPadsEnd(TextBuffer& out);

}  // namespace korvane
