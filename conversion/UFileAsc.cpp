#include "UFileAsc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "UChecksThread.h"
#include "UFootprintTable.h"
#include "ULineReader.h"
#include "UPath.h"
#include "UPinOrder.h"
#include "UReplaceFile.h"
#include "USdfRecords.h"
#include "UTextBuffer.h"

namespace korvane {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8", appended to `out`. A package
// that a rule of `footprints` matches takes that rule's name and is counted
// in `renamed`; the name is returned then (empty otherwise), valid until
// `out` grows.
std::string_view AppendPartLine(const PartRecord& part, TextBuffer& out, const FootprintTable* footprints = nullptr,
                                std::size_t* renamed = nullptr) {
  std::string_view line = part.line;
  std::size_t headStart = out.size();
  out.Append(line.substr(0, part.second));
  out[headStart + part.first] = ' ';
  out.Append('@');
  std::size_t packageStart = out.size();
  out.Append(line.substr(part.package, part.packageEnd - part.package));
  if (part.package <= part.first && part.first < part.packageEnd) {
    // Only the record's first comma can lie inside the package.
    out[packageStart + (part.first - part.package)] = ' ';
  }
  std::string_view written(out.data() + packageStart, out.size() - packageStart);
  if (footprints != nullptr) {
    if (std::optional<FootprintRename> rename = footprints->Lookup(written)) {
      out.Truncate(packageStart);
      out.Append(rename->name);
      if (renamed != nullptr) ++*renamed;
      return std::string_view(out.data() + packageStart, out.size() - packageStart);
    }
  }
  // Footprints: DIL<digit>... becomes DIP<digit>..., then DIP08 and DIP06
  // lose their leading zero.
  if (written.size() >= 4 && written.substr(0, 3) == "DIL" && written[3] >= '0' && written[3] <= '9') {
    out[packageStart + 2] = 'P';
  }
  if (written == "DIP08" || written == "DIP06") {
    out[packageStart + 3] = written[4];
    out.Truncate(out.size() - 1);
  }
  return {};
}

// "R1,PS,2" -> "R1.2"; a record with a single comma gives nothing.
void AppendPinReference(const NetRecord& record, TextBuffer& out) {
  if (!record.HasPin()) return;
  std::size_t first = record.first;
  std::size_t pin = record.line.size() - record.second - 1;
  char* to = out.Reserve(first + 1 + pin);
  TextBuffer::CopySmall(to, record.line.data(), first);
  to[first] = '.';
  TextBuffer::CopySmall(to + first + 1, record.line.data() + record.second + 1, pin);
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
  [[gnu::always_inline]] bool TryNext(std::string_view& line) {
    if (reader_.Next(line)) return true;
    if (markerRead_) return false;
    markerRead_ = true;
    line = "*";
    return true;
  }

  [[gnu::always_inline]] std::string_view Next() {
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

// A failure of the netlist's own content, rather than of the system's
// reading, writing or memory, which are about no source line.
bool IsAboutContent(const ConversionError& error) {
  switch (error.kind()) {
    case ConversionErrorKind::Record:
    case ConversionErrorKind::FileType:
    case ConversionErrorKind::Internal:
      return true;
    default:
      return false;
  }
}

// Says where a failure of the netlist's content stands: at the line being
// handled, or, when the lines ran out first, at the end of the file, which
// has no line of its own.
void PlaceFailure(ConversionError& error, const MarkedLines& lines) {
  if (!IsAboutContent(error)) return;
  if (!lines.AtEnd()) {
    if (error.line() == 0) error.setLine(lines.LineNumber());
    return;
  }
  // The end marker stood where a record or section was due: what is
  // missing is the next thing the file should have held.
  const std::string& text = error.text();
  error.setLine(0);
  error.setExcerpt({});
  if (text == kBadFileType) {
    error.setDetail("fin du fichier avant \xC2\xAB *PARTLIST \xC2\xBB : ce n'est pas une netlist SDF d'ISIS");
  } else if (text == kBadFileType2 || text == kPartNoComma) {
    error.setDetail("fin du fichier avant \xC2\xAB *NETLIST \xC2\xBB");
  } else if (text == kPinNoComma) {
    error.setDetail("fin du fichier avant la ligne vide qui termine le dernier net");
  } else {
    error.setDetail("fin du fichier inattendue");
  }
}

// Why bytes that fail the conversion are no netlist text at all, judged from
// their first kHeadSize bytes (all of them for a shorter file); null when
// they look like text. This explains a failure better than the line it
// stopped at.
const char* NotTextReason(std::string_view head) {
  if (head.empty()) return "fichier vide";
  head = head.substr(0, StreamLineReader::kHeadSize);
  constexpr const char* kUtf16 = "fichier en UTF-16 : enregistrez la netlist en ANSI";
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return kUtf16;
  // UTF-16 without a byte order mark: Latin text leaves every other byte NUL.
  std::size_t pairs = head.size() / 2;
  std::size_t nulAt[2] = {0, 0};
  for (std::size_t k = 0; k < pairs * 2; ++k) {
    if (head[k] == '\0') ++nulAt[k % 2];
  }
  if (pairs >= 2 && ((nulAt[0] == pairs && nulAt[1] == 0) || (nulAt[1] == pairs && nulAt[0] == 0))) {
    return kUtf16;
  }
  if (head.find('\0') != std::string_view::npos) return "ce n'est pas un fichier texte";
  return nullptr;
}

void ExplainNotText(ConversionError& error, std::string_view head) {
  if (!IsAboutContent(error)) return;
  if (const char* reason = NotTextReason(head)) {
    error.setDetail(reason);
    error.setLine(0);
    error.setExcerpt({});
  }
}

// The whole rewrite, front to back in one pass: SDF lines in, PADS text out.
// The netlist checks, unless turned off, watch it go by and leave their
// warnings in `stats`; they never change the text.
void Convert(LineReader& reader, Sink& sink, PinCollator& order, ConversionStats& stats,
             const ConversionOptions& options) {
  std::optional<ChecksThread> checked;
  ChecksThread* checks = options.checks ? &checked.emplace() : nullptr;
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
      PartRecord part = SplitPartRecord(line);
      std::size_t start = out.size();
      std::string_view renamedTo = AppendPartLine(part, out, options.footprints, &stats.renamedFootprints);
      if (checks) {
        checks->Part(part, lines.LineNumber(), out.size() - start);
        if (!renamedTo.empty()) checks->RenamedPackage(renamedTo, lines.LineNumber());
      }
      out.Append(kCrLf);
      ++stats.parts;
      sink.Drain();
    }

    // The gap up to the net list becomes one empty line.
    if (checks) checks->PartListEnd(lines.LineNumber());
    line = lines.SkipTo("*NETLIST", kBadFileType2, " apr\xC3\xA8s la liste des composants",
                        [&](std::string_view dropped) {
                          if (checks) checks->Gap(dropped);
                        });
    if (checks) checks->NetListHeader(line, lines.LineNumber());
    out.Append("\r\n*NET*\r\n");

    // Net blocks: a header, pin records, an empty line. A line holding "*"
    // where a header would stand ends the net list.
    TextBuffer pins;
    std::vector<PinCollator::Entry> entries;
    while ((line = lines.Next()).find('*') == std::string_view::npos) {
      NetHeader header = SplitNetHeader(line);
      out.Append(kSignalPrefix);
      out.Append(header.Name());
      out.Append(kCrLf);
      if (checks) checks->Net(header, lines.LineNumber());
      pins.clear();
      entries.clear();
      while (!(line = lines.Next()).empty()) {
        NetRecord record = SplitNetRecord(line);
        std::size_t offset = pins.size();
        AppendPinReference(record, pins);
        if (checks) checks->Record(record, lines.LineNumber());
        entries.push_back(PinCollator::MakeEntry(pins.View(), offset, pins.size() - offset));
      }
      order.Sort(pins.View(), entries);
      std::size_t longest = AppendPinLines(pins.View(), entries, out);
      if (checks) checks->NetEnd(longest);
      out.Append(kCrLf);
      ++stats.nets;
      sink.Drain();
    }
    if (checks) {
      NulEnd nul{reader.NulLine(), {}};
      if (lines.AtEnd() && nul.line != 0) nul.textAfter = reader.LineAfterNul();
      checks->NetListEnd(line, lines.LineNumber(), lines.AtEnd(), nul);
    }
    out.Append("*END*\r\n");
  } catch (ConversionError& error) {
    PlaceFailure(error, lines);
    throw;
  }
  stats.sourceLines = lines.LineNumber();
  if (checks) stats.warnings = checks->Finish();
}

}  // namespace

std::string ConvertPartLine(std::string line) {
  TextBuffer out;
  AppendPartLine(SplitPartRecord(line), out);
  return std::string(out.View());
}

std::string ExtractNetName(std::string line) { return std::string(SplitNetHeader(line).Name()); }

std::string ConvertPinLine(std::string line) {
  TextBuffer out;
  AppendPinReference(SplitNetRecord(line), out);
  return std::string(out.View());
}

std::string DestinationPath(const std::string& sourcePath) {
  return ChangeExtension(sourcePath, ".asc");
}

namespace {

// Under --strict, any warning fails the conversion before anything is written.
void FailIfStrict(const ConversionStats& stats, const ConversionOptions& options) {
  if (options.strict && !stats.warnings.empty()) {
    std::size_t count = stats.warnings.size();
    throw ConversionError(ConversionErrorKind::Warnings, "Warnings",
                          std::to_string(count) + (count == 1 ? " avertissement" : " avertissements") +
                              " en mode strict : rien n'est \xC3\xA9" "crit");
  }
}

// Convert() for a source read through a buffer, with the failures of bytes
// that are no text at all explained as such.
void ConvertStream(StreamLineReader& source, Sink& sink, PinCollator& order,
                   ConversionStats& stats, const ConversionOptions& options) {
  try {
    Convert(source, sink, order, stats, options);
    // The source is read whole and closed before anything is committed:
    // a read error anywhere fails the conversion, and a source that is its
    // own destination is no longer open when it is replaced.
    source.ReadToEndAndClose();
  } catch (ConversionError& error) {
    source.CompleteHead();
    ExplainNotText(error, source.Head());
    throw;
  }
  FailIfStrict(stats, options);
}

}  // namespace

std::string ConvertNetlistText(std::string_view source, ConversionStats* stats, PinCollator* order,
                               const ConversionOptions& options) {
  MemoryLineReader reader(source);
  Sink sink;
  ConversionStats local;
  std::unique_ptr<PinCollator> own = order ? nullptr : PinCollator::ForUserLocale();
  try {
    Convert(reader, sink, order ? *order : *own, stats ? *stats : local, options);
  } catch (ConversionError& error) {
    ExplainNotText(error, source);
    throw;
  }
  FailIfStrict(stats ? *stats : local, options);
  return std::string(sink.text.View());
}

void ConvertNetlistFile(const std::string& sourcePath, const std::string& destinationPath,
                        ConversionStats& stats, const ConversionOptions& options) {
  stats.destination = destinationPath;
  FileLineReader reader(sourcePath);
  ConvertNetlistStream(reader, destinationPath, stats, options);
}

void ConvertNetlistStream(StreamLineReader& source, const std::string& destinationPath,
                          ConversionStats& stats, const ConversionOptions& options) {
  stats.destination = destinationPath;
  std::unique_ptr<PinCollator> order = PinCollator::ForUserLocale();
  ReplaceFile destination(destinationPath);
  FileSink sink(destination);
  ConvertStream(source, sink, *order, stats, options);
  sink.Flush();
  destination.Commit();
  stats.otherLinks = destination.OtherLinks();
}

std::string ConvertNetlistStreamToText(StreamLineReader& source, ConversionStats& stats,
                                       const ConversionOptions& options) {
  std::unique_ptr<PinCollator> order = PinCollator::ForUserLocale();
  Sink sink;
  ConvertStream(source, sink, *order, stats, options);
  return std::string(sink.text.View());
}

std::optional<ConversionError> CatchConversionError(const std::function<void()>& conversion) {
  try {
    conversion();
    return std::nullopt;
  } catch (const ConversionError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return ConversionError(ConversionErrorKind::Memory, "Out of memory", "m\xC3\xA9moire insuffisante");
  } catch (const std::exception& error) {
    return ConversionError(ConversionErrorKind::Internal, error.what(), error.what());
  }
}

bool ConvertNetlist(const std::string& sourcePath, ConversionOutcome* outcome) {
  ConversionOutcome local;
  ConversionOutcome& result = outcome ? *outcome : local;
  result = ConversionOutcome{};
  ConversionStats counted;
  result.error = CatchConversionError(
      [&] { ConvertNetlistFile(sourcePath, DestinationPath(sourcePath), counted); });
  if (result.error) return false;
  result.stats = std::move(counted);
  return true;
}

}  // namespace korvane
