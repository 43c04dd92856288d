#pragma once

// A deliberately naive second implementation of the conversion, for tests
// only: the source becomes a list of lines that is rewritten in place, line
// by line, by index, with deletions and insertions in the middle, exactly as
// the conversion is described step by step. It is quadratic and meant to be
// obviously right, not fast; the fast one-pass converter is checked against
// it. Only the pin comparison is shared: the record rewriting is written
// again here, plainly from its rules, so that a fault in the converter's
// rewriting shows up as a difference rather than being copied into both.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PadsText.h"
#include "UConversionError.h"
#include "UFileAsc.h"  // PinLineLimit, the error texts
#include "UPinOrder.h"

namespace korvane::model {

// Lines as the schematic tool's string list loads them: CR, LF and CR LF
// each end one line (LF CR is two ends); a NUL ends the text; a last line
// without an end counts; an end at the very end adds no empty line.
inline std::vector<std::string> LoadLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;  // `current` holds a line begun but not yet ended
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    char c = bytes[p];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n') ++p;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

// A string list whose every access is checked the way the described list
// checks it: an index outside it is an error.
class List {
 public:
  std::vector<std::string> items;

  std::size_t Count() const { return items.size(); }
  const std::string& Get(std::size_t i) const {
    Check(i < items.size());
    return items[i];
  }
  void Set(std::size_t i, std::string s) {
    Check(i < items.size());
    items[i] = std::move(s);
  }
  void Delete(std::size_t i) {
    Check(i < items.size());
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  }
  void Insert(std::size_t i, std::string s) {
    Check(i <= items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
  }
  void Add(std::string s) { items.push_back(std::move(s)); }

 private:
  static void Check(bool ok) {
    if (!ok) throw ConversionError(ConversionErrorKind::ReadPastEnd, "");
  }
};

inline bool Contains(const std::string& line, std::string_view marker) {
  return line.find(marker) != std::string::npos;
}

[[noreturn]] inline void RecordError(ConversionErrorKind kind) {
  throw ConversionError(kind, "");
}

// A part record "REF,VALUE,...,PACKAGE=PKG,..." becomes "REF VALUE@PKG".
// The record's first comma turns into a space before anything else is
// looked for, so it neither ends the head nor the package.
inline std::string PartLine(std::string line) {
  const std::size_t first = line.find(',');
  if (first == std::string::npos) RecordError(ConversionErrorKind::PartWithoutComma);
  line[first] = ' ';
  const std::size_t second = line.find(',');
  if (second == std::string::npos) RecordError(ConversionErrorKind::PartWithOneComma);
  const std::string head = line.substr(0, second);
  const std::size_t key = line.find("PACKAGE=");
  if (key == std::string::npos) RecordError(ConversionErrorKind::PartWithoutPackage);
  const std::size_t start = key + std::string_view("PACKAGE=").size();
  const std::size_t end = line.find(',', start);
  std::string package = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // DIL followed by a digit is spelt DIP; then DIP08 and DIP06, and only
  // they, lose their zero.
  if (package.size() >= 4 && package[0] == 'D' && package[1] == 'I' && package[2] == 'L' &&
      package[3] >= '0' && package[3] <= '9') {
    package[2] = 'P';
  }
  if (package == "DIP08") package = "DIP8";
  if (package == "DIP06") package = "DIP6";
  return head + "@" + package;
}

// A net header "NAME,COUNT,..." gives NAME.
inline std::string NetName(const std::string& line) {
  const std::size_t comma = line.find(',');
  if (comma == std::string::npos) RecordError(ConversionErrorKind::NetHeaderWithoutComma);
  return line.substr(0, comma);
}

// A pin record "REF,TYPE,PIN..." gives "REF.PIN..."; one with a single comma
// gives nothing.
inline std::string PinReference(std::string line) {
  const std::size_t first = line.find(',');
  if (first == std::string::npos) RecordError(ConversionErrorKind::PinWithoutComma);
  const std::string reference = line.substr(0, first);
  line[first] = ' ';
  const std::size_t second = line.find(',');
  if (second == std::string::npos) return {};
  return reference + "." + line.substr(second + 1);
}

// The destination text for `source`, or a ConversionError.
inline std::string Convert(std::string_view source, const PinCollator& order) {
  List lines;
  lines.items = LoadLines(source);
  lines.Add("*");

  while (lines.Count() == 0 || !Contains(lines.Get(0), "*PARTLIST")) {
    if (lines.Count() == 0) throw ConversionError(ConversionErrorKind::MissingPartList, "");
    lines.Delete(0);
  }
  lines.Set(0, "*PART*");

  std::size_t i = 1;
  while (!lines.Get(i).empty()) {
    lines.Set(i, PartLine(lines.Get(i)));
    ++i;
  }

  for (;;) {
    if (i >= lines.Count()) throw ConversionError(ConversionErrorKind::MissingNetList, "");
    if (Contains(lines.Get(i), "*NETLIST")) break;
    lines.Delete(i);
  }
  lines.Insert(i, "");
  lines.Set(i + 1, "*NET*");
  i += 2;

  List pins;
  while (!Contains(lines.Get(i), "*")) {
    lines.Set(i, "*SIGNAL* " + NetName(lines.Get(i)));
    ++i;
    pins.items.clear();
    while (!lines.Get(i).empty()) {
      pins.Add(PinReference(lines.Get(i)));
      lines.Delete(i);
    }
    if (pins.Count() >= 2) {
      std::stable_sort(pins.items.begin(), pins.items.end(),
                       [&](const std::string& a, const std::string& b) { return order.Compare(a, b) < 0; });
    }
    // Packing: append entry k + 1 to entry k until entry k passes the limit.
    std::size_t k = 0;
    while (k + 1 < pins.Count()) {
      std::string next = pins.Get(k + 1);
      std::string entry = pins.Get(k);
      if (!next.empty() && !entry.empty()) entry += ' ';
      entry += next;
      pins.Set(k, entry);
      pins.Delete(k + 1);
      if (pins.Get(k).size() > PinLineLimit) ++k;
    }
    for (std::size_t n = 0; n < pins.Count(); ++n) lines.Insert(i + n, pins.Get(n));
    i += pins.Count() + 1;
  }

  while (lines.Count() > i) lines.Delete(i);

  lines.Add("*END*");

  // The header lines in the tests' own spelling, not the converter's.
  std::string text(test::kPadsHead);
  for (const std::string& line : lines.items) text += line + "\r\n";
  return text;
}

}  // namespace korvane::model
