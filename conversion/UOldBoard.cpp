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

bool OldBoard::NextPart(std::string& line) {
  if (partsEnded_) return false;
  std::string_view read;
  while (Read(read)) {
    if (read.empty()) continue;
    if (read[0] == '*') {
      partsEnded_ = true;
      failed_ = read != "*NET*";
      return false;
    }
    if (PartReferenceEnd(read) == std::string_view::npos) break;  // a line edited by hand
    line.assign(read);
    ++parts_;
    return true;
  }
  failed_ = true;
  return false;
}

bool OldBoard::NextNet(std::string& name, std::string& pins) {
  if (failed_ || netsEnded_) return false;
  while (!partsEnded_) {
    std::string scratch;
    if (!NextPart(scratch) && failed_) return false;
  }
  std::string_view read;
  if (!named_) {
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
  }
  name.swap(next_);
  pins.clear();
  for (;;) {
    if (!Read(read)) return false;  // cut before *END*
    if (read.empty()) continue;
    if (read.starts_with(kSignalPrefix)) {
      next_.assign(read.substr(kSignalPrefix.size()));
      return true;
    }
    if (read == "*END*") {
      named_ = false;
      netsEnded_ = true;
      // A NUL byte cut the text short of what the file held.
      failed_ = reader_->NulLine() != 0;
      return !failed_;
    }
    if (read[0] == '*') {
      failed_ = true;
      return false;
    }
    // Joined as the converter writes its lines, so that the same text is
    // the same bytes.
    if (!pins.empty()) pins.append("\r\n");
    pins.append(read);
  }
}

bool OldBoard::Ended() const noexcept { return netsEnded_ && !failed_; }

void OldBoard::Close() noexcept { reader_.reset(); }

}  // namespace korvane
