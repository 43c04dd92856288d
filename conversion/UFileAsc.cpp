#include "UFileAsc.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UBoardChanges.h"
#include "UFootprintTable.h"
#include "ULineReader.h"
#include "UMarkedLines.h"
#include "UNetlistChecks.h"
#include "UOmittedParts.h"
#include "UPadsWriter.h"
#include "UPath.h"
#include "UPinOrder.h"
#include "UReplaceFile.h"
#include "USdfRecords.h"
#include "UText.h"
#include "UTextBuffer.h"
#include "UTextSink.h"

namespace korvane {

namespace {

// The whole rewrite, front to back in one pass: SDF lines in, PADS text out.
// The netlist checks, unless turned off, watch it go by and leave their
// warnings in `stats`; they never change the text. `compared`, when given,
// meets each part line and net as written, for the change report.
void Rewrite(MarkedLines& lines, Sink& sink, PinCollator& order, const FootprintTable* footprints,
             NetlistEncodingWatch encoding, ConversionStats& stats, const ConversionOptions& options,
             BoardComparison* compared) {
  std::optional<NetlistChecks> checked;
  NetlistChecks* checks = options.checks ? &checked.emplace() : nullptr;
  // The nets that leaving parts out leaves short, told whether or not the
  // checks run.
  std::vector<ConversionWarning> omissionWarnings;
  TextBuffer& out = sink.text;
  std::string_view line;
  try {
    AppendPadsHead(out);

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
    AppendNetListHead(out);

    // Net blocks: a header, pin records, an empty line, up to the line that
    // ends the net list.
    TextBuffer pins;
    std::vector<PinCollator::Entry> entries;
    while (!EndsNetList(line = lines.Next())) {
      NetHeader header = SplitNetHeader(line);
      const std::size_t name = AppendNetHeader(header.Name(), out);
      const std::size_t nameEnd = name + header.Name().size();
      if (checks) checks->Net(header, lines.LineNumber());
      if (omitting) omitted.OpenNet(header.Name(), lines.LineNumber());
      pins.clear();
      entries.clear();
      while (!(line = lines.Next()).empty()) {
        NetRecord record = SplitNetRecord(line);
        if (checks) checks->Record(record, lines.LineNumber());
        if (omitting && omitted.Drops(record)) continue;
        std::size_t offset = pins.size();
        AppendPinReference(record, pins);
        entries.push_back(PinCollator::MakeEntry(pins.View(), offset, pins.size() - offset));
      }
      order.Sort(pins.View(), entries);
      std::size_t pinLines = out.size();
      std::size_t longest = AppendPinLines(pins, entries, out);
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
    AppendPadsEnd(out);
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
                           Count(count, "avertissement", "avertissements") + " en mode strict : rien n'est écrit");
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
