#include "UFileAsc.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ULineReader.h"
#include "UNetlistChecks.h"
#include "UPath.h"
#include "UPinOrder.h"
#include "UReplaceFile.h"
#include "UTextBuffer.h"

namespace korvane {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPackageKey = "PACKAGE=";

// Position of the first `byte` in `line` from `from`, or npos. Records are a
// dozen bytes long: a plain loop beats a call into the C library.
inline std::size_t FindByte(std::string_view line, char byte, std::size_t from = 0) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == byte) return i;
  }
  return std::string_view::npos;
}

[[noreturn]] void RecordError(const char* text, const char* detail) {
  throw ConversionError(ConversionErrorKind::Record, text, detail);
}

// "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8", appended to `out`.
void AppendPartLine(std::string_view line, TextBuffer& out) {
  std::size_t first = FindByte(line, ',');
  if (first == std::string_view::npos) {
    RecordError(kPartNoComma, "enregistrement de composant sans virgule");
  }
  // The record's first comma counts as a space from here on: it never ends
  // the package, even when "PACKAGE=" stands in the first field.
  std::size_t second = FindByte(line, ',', first + 1);
  if (second == std::string_view::npos) {
    RecordError(kPartOneComma, "enregistrement de composant avec une seule virgule");
  }
  std::size_t key = line.find(kPackageKey);
  if (key == std::string_view::npos) {
    RecordError(kPartNoPackage, "enregistrement de composant sans \xC2\xAB PACKAGE= \xC2\xBB");
  }
  std::size_t start = key + kPackageKey.size();
  std::size_t stop = FindByte(line, ',', start);
  if (stop == first) stop = second;
  std::string_view package = line.substr(start, stop == std::string_view::npos ? stop : stop - start);

  std::size_t headStart = out.size();
  out.Append(line.substr(0, second));
  out[headStart + first] = ' ';
  out.Append('@');
  std::size_t packageStart = out.size();
  out.Append(package);
  if (start <= first && first < start + package.size()) {
    // Only the record's first comma can lie inside the package.
    out[packageStart + (first - start)] = ' ';
  }
  // Footprints: DIL<digit>... becomes DIP<digit>..., then DIP08 and DIP06
  // lose their leading zero.
  std::string_view written(out.data() + packageStart, out.size() - packageStart);
  if (written.size() >= 4 && written.substr(0, 3) == "DIL" && written[3] >= '0' && written[3] <= '9') {
    out[packageStart + 2] = 'P';
  }
  if (written == "DIP08" || written == "DIP06") {
    out[packageStart + 3] = written[4];
    out.Truncate(out.size() - 1);
  }
}

std::string_view NetName(std::string_view line) {
  std::size_t comma = FindByte(line, ',');
  if (comma == std::string_view::npos) RecordError(kNetNoComma, "en-t\xC3\xAAte de net sans virgule");
  return line.substr(0, comma);
}

// "R1,PS,2" -> "R1.2"; a record with a single comma gives nothing.
void AppendPinReference(std::string_view line, TextBuffer& out) {
  std::size_t first = FindByte(line, ',');
  if (first == std::string_view::npos) {
    RecordError(kPinNoComma, "enregistrement de broche sans virgule");
  }
  std::size_t second = FindByte(line, ',', first + 1);
  if (second == std::string_view::npos) return;
  std::size_t pin = line.size() - second - 1;
  char* to = out.Reserve(first + 1 + pin);
  TextBuffer::CopySmall(to, line.data(), first);
  to[first] = '.';
  TextBuffer::CopySmall(to + first + 1, line.data() + second + 1, pin);
  out.Commit(first + 1 + pin);
}

// Where converted text goes. The converter appends to `text` and calls
// Drain() at the ends of records; a file sink writes the text out once it has
// grown past a bounded size, an in-memory sink keeps it all.
class Sink {
 public:
  virtual ~Sink() = default;
  TextBuffer text;
  virtual void Drain() {}
};

class FileSink final : public Sink {
 public:
  static constexpr std::size_t kChunk = 256 * 1024;
  explicit FileSink(ReplaceFile& file) : file_(file) { text.reserve(kChunk + 4096); }
  void Drain() override {
    if (text.size() >= kChunk) Flush();
  }
  void Flush() {
    file_.Write(text.View());
    text.clear();
  }

 private:
  ReplaceFile& file_;
};

// The source's lines followed by the end marker "*", which ends the net list
// at the latest; reading on past it is an index error.
class MarkedLines {
 public:
  explicit MarkedLines(LineReader& reader) : reader_(reader) {}

  // The next line, or false when even the end marker has been read.
  bool TryNext(std::string_view& line) {
    if (reader_.Next(line)) return true;
    if (markerRead_) return false;
    markerRead_ = true;
    line = "*";
    return true;
  }

  std::string_view Next() {
    std::string_view line;
    if (!TryNext(line)) {
      throw ConversionError(ConversionErrorKind::Internal, "List index out of bounds",
                            "lecture au-del\xC3\xA0 de la fin du fichier");
    }
    return line;
  }

  // Drops lines up to the first that contains `marker` and returns it,
  // showing each dropped line to `dropped`; raises `fileType` when the lines
  // run out first.
  template <typename Dropped>
  std::string_view SkipTo(std::string_view marker, const char* fileType, const char* where, Dropped&& dropped) {
    std::string_view line;
    for (;;) {
      if (!TryNext(line)) {
        throw ConversionError(ConversionErrorKind::FileType, fileType,
                              "aucune ligne \xC2\xAB " + std::string(marker) + " \xC2\xBB" + where);
      }
      if (line.find(marker) != std::string_view::npos) return line;
      dropped(line);
    }
  }
  std::string_view SkipTo(std::string_view marker, const char* fileType) {
    return SkipTo(marker, fileType, "", [](std::string_view) {});
  }

  // Whether the lines have run out: the end marker has been read.
  bool AtEnd() const { return markerRead_; }

  // 1-based number of the line read last; the end marker counts as the line
  // after the last one.
  std::size_t LineNumber() const { return reader_.LineNumber() + (markerRead_ ? 1 : 0); }

 private:
  LineReader& reader_;
  bool markerRead_ = false;
};

// Appends the pins of one net, sorted and packed into lines: a line is closed
// as soon as it passes PinLineLimit bytes; empty references add neither text
// nor space. Returns the length of the longest line.
std::size_t AppendPinLines(std::string_view pins, const std::vector<PinCollator::Entry>& sorted,
                           TextBuffer& out) {
  std::size_t longest = 0;
  std::size_t k = 0;
  while (k < sorted.size()) {
    std::size_t lineStart = out.size();
    out.Append(pins.substr(sorted[k].offset, sorted[k].length));
    for (++k; k < sorted.size();) {
      const PinCollator::Entry& pin = sorted[k++];
      if (pin.length != 0 && out.size() != lineStart) out.Append(' ');
      out.Append(pins.substr(pin.offset, pin.length));
      if (out.size() - lineStart > PinLineLimit) break;
    }
    longest = std::max(longest, out.size() - lineStart);
    out.Append(kCrLf);
  }
  return longest;
}

// The whole rewrite, front to back in one pass: SDF lines in, PADS text out.
// With `check`, the netlist checks watch it go by and leave their warnings in
// `stats`; they never change the text.
void Convert(LineReader& reader, Sink& sink, const PinCollator& order, ConversionStats& stats,
             bool check = true) {
  std::optional<NetlistChecks> checked;
  NetlistChecks* checks = check ? &checked.emplace() : nullptr;
  MarkedLines lines(reader);
  TextBuffer& out = sink.text;
  try {
    out.Append(kPadsHeader);
    out.Append("\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\n");

    // Everything before the part list is dropped.
    std::string_view line = lines.SkipTo("*PARTLIST", kBadFileType);
    if (checks) checks->PartListHeader(line, lines.LineNumber());

    // Part records, up to the first empty line.
    while (!(line = lines.Next()).empty()) {
      std::size_t start = out.size();
      AppendPartLine(line, out);
      if (checks) checks->Part(line, lines.LineNumber(), out.size() - start);
      out.Append(kCrLf);
      ++stats.parts;
      sink.Drain();
    }

    // The gap up to the net list becomes one empty line.
    if (checks) checks->PartListEnd(lines.LineNumber());
    line = lines.SkipTo("*NETLIST", kBadFileType2, " apr\xC3\xA8s la liste des composants",
                        [&](std::string_view dropped) {
                          if (checks) checks->Gap(dropped, lines.LineNumber());
                        });
    if (checks) checks->NetListHeader(line, lines.LineNumber());
    out.Append("\r\n*NET*\r\n");

    // Net blocks: a header, pin records, an empty line. A line holding "*"
    // where a header would stand ends the net list.
    TextBuffer pins;
    std::vector<PinCollator::Entry> entries;
    while (FindByte(line = lines.Next(), '*') == std::string_view::npos) {
      std::string_view name = NetName(line);
      out.Append("*SIGNAL* ");
      out.Append(name);
      out.Append(kCrLf);
      if (checks) checks->Net(line, lines.LineNumber(), 9 + name.size());
      pins.clear();
      entries.clear();
      while (!(line = lines.Next()).empty()) {
        std::size_t offset = pins.size();
        AppendPinReference(line, pins);
        if (checks) checks->Pin(line, lines.LineNumber());
        entries.push_back(PinCollator::MakeEntry(pins.View(), offset, pins.size() - offset));
      }
      order.Sort(pins.View(), entries);
      std::size_t longest = AppendPinLines(pins.View(), entries, out);
      if (checks) checks->NetEnd(longest);
      out.Append(kCrLf);
      ++stats.nets;
      sink.Drain();
    }
    if (checks) checks->NetListEnd(line, lines.LineNumber(), lines.AtEnd(), reader);
    out.Append("*END*\r\n");
  } catch (ConversionError& error) {
    if (error.line() == 0 && error.kind() != ConversionErrorKind::Source) {
      error.setLine(lines.LineNumber());
    }
    throw;
  }
  stats.sourceLines = lines.LineNumber();
  if (checks) stats.warnings = checks->Finish();
}

ConversionErrorReporter& Reporter() {
  static ConversionErrorReporter reporter;
  return reporter;
}

void Report(const std::string& sourcePath, const ConversionError& error) noexcept {
  try {
    if (Reporter()) {
      Reporter()(sourcePath, error);
    } else {
      std::fprintf(stderr, "%s\n", Windows1252ToUtf8(kConversionFailedMessage).c_str());
    }
  } catch (...) {
    // A reporter that fails has nowhere left to report to.
  }
}

}  // namespace

std::string ConvertPartLine(std::string line) {
  TextBuffer out;
  AppendPartLine(line, out);
  return std::string(out.View());
}

std::string ExtractNetName(std::string line) { return std::string(NetName(line)); }

std::string ConvertPinLine(std::string line) {
  TextBuffer out;
  AppendPinReference(line, out);
  return std::string(out.View());
}

std::string DestinationPath(const std::string& sourcePath) {
  return ChangeExtension(sourcePath, ".asc");
}

std::string ConvertNetlistText(std::string_view source, ConversionStats* stats) {
  MemoryLineReader reader(source);
  Sink sink;
  ConversionStats local;
  Convert(reader, sink, PinCollator::ForUserLocale(), stats ? *stats : local);
  return std::string(sink.text.View());
}

bool ConvertNetlist(const std::string& sourcePath, ConversionStats* stats) {
  try {
    ConversionStats counted;
    counted.destination = DestinationPath(sourcePath);
    const PinCollator& order = PinCollator::ForUserLocale();
    FileLineReader reader(sourcePath);
    ReplaceFile destination(counted.destination);
    FileSink sink(destination);
    Convert(reader, sink, order, counted);
    // The source is read whole and closed before it may be replaced, as it
    // is when it is its own destination.
    reader.ReadToEndAndClose();
    sink.Flush();
    destination.Commit();
    if (stats) *stats = std::move(counted);
    return true;
  } catch (const ConversionError& error) {
    Report(sourcePath, error);
  } catch (const std::bad_alloc&) {
    Report(sourcePath, ConversionError(ConversionErrorKind::Memory, "Out of memory",
                                       "m\xC3\xA9moire insuffisante"));
  } catch (const std::exception& error) {
    Report(sourcePath, ConversionError(ConversionErrorKind::Internal, error.what(), error.what()));
  }
  return false;
}

ConversionErrorReporter SetConversionErrorReporter(ConversionErrorReporter reporter) {
  return std::exchange(Reporter(), std::move(reporter));
}

}  // namespace korvane
