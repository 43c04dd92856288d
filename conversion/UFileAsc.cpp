#include "UFileAsc.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "UBoardChanges.h"
#include "UChecksThread.h"
#include "UFootprintTable.h"
#include "ULineReader.h"
#include "UPath.h"
#include "UPinOrder.h"
#include "UPlatform.h"
#include "UReplaceFile.h"
#include "USdfRecords.h"
#include "UText.h"
#include "UTextBuffer.h"

namespace korvane {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// "R1,1k,x,PACKAGE=DIL8" -> "R1 1k@DIP8", appended to `out`. A package
// that a rule of `footprints` matches takes that rule's name and is counted
// in `renamed`; the name is returned then (empty otherwise), valid until
// `out` grows.
std::string_view AppendPartLine(const PartRecord& part, TextBuffer& out, const FootprintTable* footprints = nullptr,
                                std::size_t* renamed = nullptr,
                                NetlistEncoding encoding = NetlistEncoding::Windows1252) {
  std::string_view line = part.line;
  std::size_t headStart = out.size();
  out.Append(line.substr(0, part.second));
  out[headStart + part.first] = ' ';
  out.Append('@');
  std::size_t packageStart = out.size();
  out.Append(line.substr(part.package, part.packageEnd - part.package));
  if (std::size_t comma = part.FirstCommaInPackage(); comma != std::string_view::npos) {
    out[packageStart + comma] = ' ';
  }
  std::string_view written(out.data() + packageStart, out.size() - packageStart);
  if (footprints != nullptr) {
    if (std::optional<FootprintRename> rename = footprints->Lookup(written, encoding)) {
      out.Truncate(packageStart);
      out.Append(rename->name);
      if (renamed != nullptr) ++*renamed;
      return std::string_view(out.data() + packageStart, out.size() - packageStart);
    }
  }
  out.Truncate(packageStart + ApplyBuiltInFootprintRule(out.data() + packageStart, written.size()));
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

// The source's lines followed by the end marker "*", which ends the net list
// at the latest; reading on past it is an index error. It knows where each
// line stands, so the failures of the netlist's content are built here.
class MarkedLines {
 public:
  // `head` gives the source's first bytes, read whole, once a failure needs
  // them.
  MarkedLines(LineReader& reader, std::function<std::string_view()> head)
      : reader_(reader), head_(std::move(head)) {}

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
  ConversionError Error(ConversionErrorKind kind, std::string_view line) const {
    // Quoted first: reading the rest of the head may reuse the line's bytes.
    ErrorPlace place;
    if (!markerRead_) place = {.line = LineNumber(), .excerpt = QuoteLine(line)};
    if (const char* reason = NotTextReason(head_())) return ConversionError(kind, reason);
    if (markerRead_) return ConversionError(kind, std::string(NetlistDetailAtEnd(kind)));
    return ConversionError(kind, std::string(NetlistDetail(kind)), std::move(place));
  }

 private:
  LineReader& reader_;
  std::function<std::string_view()> head_;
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

// The parts the conversion leaves out (ConversionOptions::omitUnpackaged),
// and what that does to the nets: their pins are dropped from every net, and
// a net left with fewer than two pins is told about, as a PCB tool would
// read it as a net connecting nothing.
class OmittedParts {
 public:
  explicit OmittedParts(const std::vector<UnpackagedPart>& parts) {
    for (const UnpackagedPart& part : parts) references_.insert(part.reference);
  }
  bool Empty() const { return references_.empty(); }

  void OpenNet(std::string_view name, std::size_t line) {
    name_.assign(name.data(), name.size());
    line_ = line;
    kept_ = 0;
    dropped_.clear();
  }
  // Whether the record is a pin of a part left out, to be dropped.
  bool Drops(const NetRecord& record) {
    if (!record.HasPin()) return false;
    auto found = references_.find(record.Reference());
    if (found == references_.end()) {
      ++kept_;
      return false;
    }
    if (std::find(dropped_.begin(), dropped_.end(), &*found) == dropped_.end()) dropped_.push_back(&*found);
    return true;
  }
  void CloseNet(std::vector<ConversionWarning>& warnings) const {
    if (dropped_.empty() || kept_ >= 2) return;
    std::string parts;
    for (std::size_t k = 0; k < dropped_.size(); ++k) {
      parts += k == 0 ? "" : k + 1 == dropped_.size() ? " et " : ", ";
      parts += QuotedLine(*dropped_[k]);
    }
    warnings.push_back({line_, "le net " + QuotedLine(name_) + (kept_ == 0 ? " n'a plus de broche" : " n'a plus qu'une broche") +
                                   " sans " + parts + (dropped_.size() == 1 ? ", laissé de côté" : ", laissés de côté")});
  }

 private:
  std::set<std::string, std::less<>> references_;
  std::string name_;
  std::size_t line_ = 0;
  std::size_t kept_ = 0;                       // pins of the net kept
  std::vector<const std::string*> dropped_;    // the parts whose pins it lost
};

// The failure of a part list that holds parts without a package: each is in
// `stats`; the error stands at the first, whose record is `firstRecord`.
ConversionError UnpackagedPartsError(const ConversionStats& stats, std::string firstRecord) {
  std::size_t count = stats.unpackagedParts.size();
  return ConversionError(ConversionErrorKind::PartWithoutPackage,
                         std::to_string(count) + (count == 1 ? " composant" : " composants") +
                             " sans boîtier (PACKAGE=)",
                         {.line = stats.unpackagedParts.front().line, .excerpt = std::move(firstRecord)});
}

// The whole rewrite, front to back in one pass: SDF lines in, PADS text out.
// The netlist checks, unless turned off, watch it go by and leave their
// warnings in `stats`; they never change the text. `compared`, when given,
// meets each part line and net as written, for the change report.
void Rewrite(MarkedLines& lines, Sink& sink, PinCollator& order, const FootprintTable* footprints,
             NetlistEncodingWatch encoding, ConversionStats& stats, const ConversionOptions& options,
             BoardComparison* compared) {
  std::optional<ChecksThread> checked;
  ChecksThread* checks = options.checks ? &checked.emplace() : nullptr;
  // The nets that leaving parts out leaves short, told whether or not the
  // checks run.
  std::vector<ConversionWarning> omissionWarnings;
  TextBuffer& out = sink.text;
  std::string_view line;
  try {
    out.Append(kPadsHeader);
    out.Append("\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\n");

    // Everything before the part list is dropped; a table's names follow the
    // encoding its lines and the part records show, when it is not known
    // ahead.
    auto watch = [&](std::string_view seen) {
      if (footprints) encoding.See(seen);
    };
    line = lines.SkipTo(kPartListMarker, ConversionErrorKind::MissingPartList, watch);
    if (checks) checks->PartListHeader(line, lines.LineNumber());

    // Part records, up to the first empty line. A part without a package is
    // noted, and told to the checks as a part: its pins name a part of the
    // schematic. Unless such parts are to be left out, the conversion stops
    // at the end of the part list, so that the error names every one, or at
    // the first record it cannot split: the failure is still theirs, as the
    // first fault of the file.
    std::string firstUnpackaged;
    while (!(line = lines.Next()).empty()) {
      watch(line);
      PartRecord part;
      if (std::optional<ConversionErrorKind> fault = TrySplitPartRecord(line, part)) {
        if (*fault != ConversionErrorKind::PartWithoutPackage) {
          if (!stats.unpackagedParts.empty() && !options.omitUnpackaged) {
            throw UnpackagedPartsError(stats, std::move(firstUnpackaged));
          }
          throw RecordFault(*fault, line);
        }
        if (stats.unpackagedParts.empty()) firstUnpackaged = QuoteLine(line);
        stats.unpackagedParts.push_back(UnpackagedPartOf(part, lines.LineNumber()));
        if (checks) checks->Part(part, lines.LineNumber(), 0);
        continue;
      }
      std::size_t start = out.size();
      std::string_view renamedTo =
          AppendPartLine(part, out, footprints, &stats.renamedFootprints, encoding.Encoding());
      if (checks) {
        checks->Part(part, lines.LineNumber(), out.size() - start);
        if (!renamedTo.empty()) checks->RenamedPackage(renamedTo, lines.LineNumber());
      }
      if (compared) compared->Part(out.View().substr(start));
      out.Append(kCrLf);
      ++stats.parts;
      sink.Drain();
    }
    if (!stats.unpackagedParts.empty() && !options.omitUnpackaged) {
      throw UnpackagedPartsError(stats, std::move(firstUnpackaged));
    }
    OmittedParts omitted(stats.unpackagedParts);
    const bool omitting = !omitted.Empty();

    // The gap up to the net list becomes one empty line.
    if (checks) checks->PartListEnd(lines.LineNumber());
    line = lines.SkipTo(kNetListMarker, ConversionErrorKind::MissingNetList, [&](std::string_view dropped) {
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
      const std::size_t name = out.size();
      out.Append(header.Name());
      const std::size_t nameEnd = out.size();
      out.Append(kCrLf);
      if (checks) checks->Net(header, lines.LineNumber());
      if (omitting) omitted.OpenNet(header.Name(), lines.LineNumber());
      pins.clear();
      entries.clear();
      while (!(line = lines.Next()).empty()) {
        NetRecord record = SplitNetRecord(line);
        if (checks) checks->Record(record);
        if (omitting && omitted.Drops(record)) continue;
        std::size_t offset = pins.size();
        AppendPinReference(record, pins);
        entries.push_back(PinCollator::MakeEntry(pins.View(), offset, pins.size() - offset));
      }
      order.Sort(pins.View(), entries);
      std::size_t pinLines = out.size();
      std::size_t longest = AppendPinLines(pins.View(), entries, out);
      if (compared) {
        compared->Net(out.View().substr(name, nameEnd - name), out.View().substr(pinLines));
      }
      if (checks) checks->NetEnd(longest);
      if (omitting) omitted.CloseNet(omissionWarnings);
      out.Append(kCrLf);
      ++stats.nets;
      sink.Drain();
    }
    if (checks) checks->NetListEnd(line, lines.LineNumber(), lines.AtEnd(), lines.EndingNul());
    out.Append("*END*\r\n");
  } catch (const RecordFault& fault) {
    // The splitter knows the record; only here is known where it stands.
    throw lines.Error(fault.kind, fault.record);
  }
  stats.sourceLines = lines.LineNumber();
  if (checks) stats.warnings = checks->Finish();
  if (!omissionWarnings.empty()) {
    stats.warnings.insert(stats.warnings.end(), omissionWarnings.begin(), omissionWarnings.end());
    std::stable_sort(stats.warnings.begin(), stats.warnings.end(),
                     [](const ConversionWarning& a, const ConversionWarning& b) { return a.line < b.line; });
  }
}

// The conversion's steps in order. The failures the steps raise are the
// caller's to catch; the one found here (strict mode) is returned.
std::optional<ConversionError> ConvertSteps(const ConversionSource& source, const ConversionDestination& destination,
                                            const ConversionOptions& options, ConversionStats& stats) {
  const std::string* sourcePath = std::get_if<std::string>(&source.where());
  const std::string* destinationPath = std::get_if<std::string>(&destination.where());
  if (destinationPath) stats.destination = *destinationPath;

  // The footprint tables, before anything else is opened: a bad one stops
  // the conversion there.
  std::optional<FootprintTable> found;
  const FootprintTable* footprints = options.footprints;
  if (!footprints && options.findFootprints) {
    found = FindFootprintTables(sourcePath ? *sourcePath : std::string());
    if (found) footprints = &*found;
  }
  if (footprints) stats.footprintTables = footprints->Names();

  // The source: lines, and the first bytes that tell, after a failure,
  // whether it was text at all.
  std::optional<FileLineReader> file;
  std::optional<MemoryLineReader> memory;
  StreamLineReader* stream = nullptr;
  std::function<std::string_view()> head;
  if (sourcePath) stream = &file.emplace(*sourcePath);
  if (auto* open = std::get_if<StreamLineReader*>(&source.where())) stream = *open;
  if (auto* bytes = std::get_if<std::string_view>(&source.where())) {
    memory.emplace(*bytes);
    head = [bytes] { return *bytes; };
  } else {
    head = [stream] {
      stream->CompleteHead();
      return stream->Head();
    };
  }
  LineReader& reader = stream ? static_cast<LineReader&>(*stream) : *memory;

  std::unique_ptr<PinCollator> ownOrder = options.order ? nullptr : PinCollator::ForUserLocale();
  PinCollator& order = options.order ? *options.order : *ownOrder;

  // A file is written in bounded chunks into a temporary file that takes
  // the destination's place at the end; any other destination gets the
  // whole text at once.
  std::optional<ReplaceFile> replaced;
  std::optional<FileSink> fileSink;
  Sink whole;
  if (destinationPath) fileSink.emplace(replaced.emplace(*destinationPath));
  Sink& sink = fileSink ? static_cast<Sink&>(*fileSink) : whole;

  // The file about to be replaced, when it holds the last conversion: read
  // as the new text's parts and nets are written, to tell what changed on
  // the board.
  std::optional<BoardComparison> compared;
  if (destinationPath && options.changes) {
    if (std::unique_ptr<OldBoard> before = OldBoard::Open(*destinationPath)) compared.emplace(std::move(before));
  }

  // A table's names are written in the netlist's encoding. A file's part
  // list is looked at ahead for it, as its first records may all be ASCII;
  // a stream tells it as it goes. A file that cannot be read there fails
  // below, in its own words.
  NetlistEncodingWatch encoding;
  if (footprints && footprints->HasEncodedNames() && sourcePath) {
    try {
      FileLineReader ahead(*sourcePath);
      encoding.Settle(PartListEncoding(ahead));
    } catch (const ConversionError&) {
    }
  }

  MarkedLines lines(reader, head);
  Rewrite(lines, sink, order, footprints, encoding, stats, options, compared ? &*compared : nullptr);
  // The source is read whole and closed before anything is committed: a
  // read error anywhere fails the conversion, and a source that is its own
  // destination is no longer open when it is replaced.
  if (stream) stream->ReadToEndAndClose();

  if (options.strict && !stats.warnings.empty()) {
    std::size_t count = stats.warnings.size();
    return ConversionError(ConversionErrorKind::StrictWarnings,
                           std::to_string(count) + (count == 1 ? " avertissement" : " avertissements") +
                               " en mode strict : rien n'est écrit");
  }

  if (fileSink) {
    // The old file read to its end and closed before it is replaced (on
    // Windows a file open for reading cannot be).
    std::optional<BoardChanges> changes = compared ? compared->Finish() : std::nullopt;
    fileSink->Flush();
    replaced->Commit();
    stats.otherLinks = replaced->OtherLinks();
    if (changes) {
      stats.changes = std::move(changes);
      stats.changes->compared = ReplacedFile(*destinationPath);
    }
  } else {
    std::get<std::string*>(destination.where())->assign(sink.text.View());
  }
  return std::nullopt;
}

// What `append` writes for one record on its own, a RecordFault made the
// full error.
template <typename Append>
std::string RewriteRecord(Append&& append) {
  TextBuffer out;
  try {
    append(out);
  } catch (const RecordFault& fault) {
    ThrowRecordError(fault);
  }
  return std::string(out.View());
}

}  // namespace

std::string ConvertPartLine(std::string line) {
  return RewriteRecord([&](TextBuffer& out) { AppendPartLine(SplitPartRecord(line), out); });
}

std::string ExtractNetName(std::string line) {
  return RewriteRecord([&](TextBuffer& out) { out.Append(SplitNetHeader(line).Name()); });
}

std::string ConvertPinLine(std::string line) {
  return RewriteRecord([&](TextBuffer& out) { AppendPinReference(SplitNetRecord(line), out); });
}

std::string DestinationPath(const std::string& sourcePath) {
  return ChangeExtension(sourcePath, ".asc");
}

ConversionOutcome Convert(const ConversionSource& source, const ConversionDestination& destination,
                          const ConversionOptions& options) {
  ConversionOutcome outcome;
  try {
    outcome.error = ConvertSteps(source, destination, options, outcome.stats);
  } catch (...) {
    outcome.error = CurrentExceptionAsError();
  }
  return outcome;
}

namespace {

bool ConvertBeside(const std::string& sourcePath, ConversionOutcome* outcome, const ConversionOptions& options) {
  ConversionOutcome result =
      Convert(ConversionSource::File(sourcePath), ConversionDestination::File(DestinationPath(sourcePath)), options);
  bool written = result.Succeeded();
  if (outcome) *outcome = std::move(result);
  return written;
}

}  // namespace

bool ConvertNetlist(const std::string& sourcePath, ConversionOutcome* outcome) {
  return ConvertBeside(sourcePath, outcome, {});
}

bool ConvertNetlistWithFootprints(const std::string& sourcePath, ConversionOutcome* outcome) {
  return ConvertBeside(sourcePath, outcome, {.findFootprints = true});
}

}  // namespace korvane
