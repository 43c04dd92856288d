#include "UOldBoard.h"

#include <utility>

#include "ULineReader.h"
#include "UPadsWriter.h"

namespace korvane {

std::size_t PartReferenceEnd(std::string_view line) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == ' ' || line[k] == '\t') return k;
  }
  return std::string_view::npos;
}

OldBoard::OldBoard(std::unique_ptr<FileLineReader> reader) : reader_(std::move(reader)) {}

OldBoard::~OldBoard() = default;

std::unique_ptr<OldBoard> OldBoard::Open(const std::string& path) {
  try {
    auto reader = std::make_unique<FileLineReader>(path);
    std::string_view line;
    if (!reader->Next(line) || line != kPadsHeader) return nullptr;
    // What stands before *PART* (the cluster line) says nothing of the board.
    do {
      if (!reader->Next(line)) return nullptr;
    } while (line != "*PART*");
    return std::unique_ptr<OldBoard>(new OldBoard(std::move(reader)));
  } catch (...) {
    // Unreadable, refused (a folder, a device): no report.
    return nullptr;
  }
}

bool OldBoard::Read(std::string_view& line) {
  if (failed_ || !reader_) return false;
  try {
    if (reader_->Next(line)) return true;
  } catch (...) {
  }
  failed_ = true;  // a read error, or the text cut short
  return false;
}

// The next part line, valid until the next read; false at the *NET* line or
// on a fault. A line that is `same` (one the converter wrote) needs no
// looking into.
bool OldBoard::ReadPart(std::string_view& line, std::string_view same) {
  if (partHeld_) {
    partHeld_ = false;
    line = heldPart_;
    return true;
  }
  if (partsEnded_) return false;
  std::string_view read;
  while (Read(read)) {
    if (read.empty()) continue;
    if (read[0] == '*') {
      partsEnded_ = true;
      failed_ = read != "*NET*";
      return false;
    }
    if (read != same && PartReferenceEnd(read) == std::string_view::npos) break;  // a line edited by hand
    ++parts_;
    line = read;
    return true;
  }
  failed_ = true;
  return false;
}

bool OldBoard::NextPart(std::string& line) {
  std::string_view read;
  if (!ReadPart(read)) return false;
  line.assign(read);
  return true;
}

bool OldBoard::SkipPartIfSame(std::string_view line) {
  // Most often the very next bytes, passed over without splitting them.
  if (!partHeld_ && !partsEnded_ && !failed_ && reader_ && !line.empty() && line[0] != '*' &&
      reader_->SkipLineIfNext(line)) {
    ++parts_;
    return true;
  }
  std::string_view read;
  if (!ReadPart(read, line)) return false;
  if (read == line) return true;
  // Assigned from itself when it was the one held: std::string allows it.
  heldPart_.assign(read);
  partHeld_ = true;
  return false;
}

// Passes over the part lines not asked for, then, before the first net, reads
// its name into next_; false when there is no net to read.
bool OldBoard::BeginNet() {
  if (failed_ || netsEnded_) return false;
  while (!partsEnded_) {
    std::string_view scratch;
    if (!ReadPart(scratch) && failed_) return false;
  }
  if (named_) return true;
  std::string_view read;
  // The first net's name, or the end of an empty list.
  for (;;) {
    if (!Read(read)) return false;
    if (read.empty()) continue;
    if (read.starts_with(kSignalPrefix)) break;
    netsEnded_ = read == "*END*";
    failed_ = !netsEnded_;  // pins before any net, or another section
    return false;
  }
  next_.assign(read.substr(kSignalPrefix.size()));
  named_ = true;
  return true;
}

// The next pin line of the net being read. At its end, the next net's name
// is in next_, or *END* was met; a fault or a text cut short before *END* is
// a Fault.
OldBoard::NetLine OldBoard::ReadNetLine(std::string_view& read) {
  for (;;) {
    if (!Read(read)) return NetLine::Fault;  // cut before *END*
    if (read.empty()) continue;
    // Pin lines, most of the text, are told from the "*" lines by their first byte.
    if (read[0] != '*') return NetLine::Pins;
    if (read.starts_with(kSignalPrefix)) {
      next_.assign(read.substr(kSignalPrefix.size()));
      return NetLine::End;
    }
    if (read == "*END*") {
      named_ = false;
      netsEnded_ = true;
      // A NUL byte cut the text short of what the file held.
      failed_ = reader_->NulLine() != 0;
      return failed_ ? NetLine::Fault : NetLine::End;
    }
    failed_ = true;  // another section
    return NetLine::Fault;
  }
}

bool OldBoard::NextNet(std::string& name, std::string& pins) {
  if (netHeld_) {
    netHeld_ = false;
    name.swap(heldName_);
    pins.swap(heldPins_);
    return true;
  }
  if (!BeginNet()) return false;
  name.swap(next_);
  pins.clear();
  std::string_view read;
  for (NetLine got; (got = ReadNetLine(read)) != NetLine::End;) {
    if (got == NetLine::Fault) return false;
    // Joined as the converter writes its lines, so that the same text is
    // the same bytes.
    if (!pins.empty()) pins.append("\r\n");
    pins.append(read);
  }
  return true;
}

bool OldBoard::SkipNetIfSame(std::string_view name, std::string_view pinLines) {
  if (netHeld_ || !BeginNet()) return false;
  heldName_.swap(next_);
  heldPins_.clear();
  const bool sameName = heldName_ == name;
  bool samePins = true;
  std::size_t at = 0;  // pinLines' bytes met so far, while the same
  // Most often the very next bytes: the net's pin lines passed over as one
  // block, when none of them would be read as a "*" line. What follows them
  // is read as ever.
  if (reader_->SkipLinesIfNext(pinLines, '*')) at = pinLines.size();
  std::string_view read;
  for (NetLine got; (got = ReadNetLine(read)) != NetLine::End;) {
    if (got == NetLine::Fault) return false;
    if (samePins) {
      // The lines joined by CR LF, as NextNet() gives them.
      std::string_view rest = pinLines.substr(at);
      const bool joined = at == 0 || rest.starts_with("\r\n");
      if (at != 0 && joined) rest.remove_prefix(2);
      if (joined && rest.starts_with(read)) {
        at = pinLines.size() - rest.size() + read.size();
        continue;
      }
      samePins = false;
      heldPins_.assign(pinLines.substr(0, at));
    }
    if (!heldPins_.empty()) heldPins_.append("\r\n");
    heldPins_.append(read);
  }
  if (sameName && samePins && at == pinLines.size()) return true;
  if (samePins) heldPins_.assign(pinLines.substr(0, at));
  netHeld_ = true;
  return false;
}

bool OldBoard::Ended() const noexcept { return netsEnded_ && !failed_; }

void OldBoard::Close() noexcept { reader_.reset(); }

}  // namespace korvane
