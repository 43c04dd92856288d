#include "ULineReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvane {

bool LineReader::NextAcrossRefills(std::string_view& line) {
  if (carryReturned_) {
    carry_.clear();
    carryReturned_ = false;
  }
  for (;;) {
    if (pos_ == end_) {
      if (textEnded_ || !Refill()) {
        textEnded_ = true;
        pos_ = end_ = 0;
        if (carry_.empty()) return false;
        // The last line of the text, without an end of its own.
        line = carry_;
        carryReturned_ = true;
        ++lineNumber_;
        return true;
      }
      pos_ = 0;
    }
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (data_[pos_] == '\n' && ++pos_ == end_) continue;
    }
    const char* begin = data_ + pos_;
    const char* stop = FindLineEnd(begin, data_ + end_);
    if (stop == data_ + end_) {
      carry_.append(begin, stop);
      pos_ = end_;
      continue;
    }
    std::string_view piece(begin, static_cast<std::size_t>(stop - begin));
    if (*stop == '\0') {
      // Nothing after a NUL byte is text; what stands before it is the last line.
      textEnded_ = true;
      nulLine_ = lineNumber_ + 1;
      pastNul_ = static_cast<std::size_t>(stop - data_) + 1;
      pastNulEnd_ = end_;
      pos_ = end_;
      if (carry_.empty() && piece.empty()) return false;
    } else {
      pos_ = static_cast<std::size_t>(stop - data_) + 1;
      if (*stop == '\r') {
        if (pos_ < end_) {
          if (data_[pos_] == '\n') ++pos_;
        } else {
          skipLineFeed_ = true;
        }
      }
    }
    if (carry_.empty()) {
      line = piece;
    } else {
      carry_.append(piece);
      line = carry_;
      carryReturned_ = true;
    }
    ++lineNumber_;
    return true;
  }
}

std::string_view LineReader::LineAfterNul() {
  if (nulLine_ == 0 || afterNulRead_) return afterNul_;
  afterNulRead_ = true;
  // Enough of the line to tell a section ("*GATES,0") from text.
  constexpr std::size_t kKept = 256;
  std::size_t looked = 0;
  bool inLine = false;
  // The rest of the buffer the NUL stood in is still there: the text ended,
  // so nothing has been read into it since.
  std::string_view bytes(data_ + pastNul_, pastNulEnd_ - pastNul_);
  for (;;) {
    for (char byte : bytes) {
      bool lineEnd = byte == '\0' || byte == '\r' || byte == '\n';
      if (inLine) {
        if (lineEnd || afterNul_.size() == kKept) return afterNul_;
        afterNul_ += byte;
      } else if (!lineEnd && byte != ' ' && byte != '\t' && byte != '\x1A') {
        inLine = true;
        afterNul_ += byte;
      } else if (++looked == kNulLookAhead) {
        return afterNul_;
      }
    }
    pastNul_ = pastNulEnd_ = 0;
    pos_ = end_ = 0;
    if (!Refill()) return afterNul_;
    bytes = std::string_view(data_, end_);
    pos_ = end_;
  }
}

MemoryLineReader::MemoryLineReader(std::string_view text) {
  data_ = text.data();
  end_ = text.size();
}

StreamLineReader::StreamLineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize)
    : source_(std::move(source)), buffer_(std::make_unique_for_overwrite<char[]>(chunkSize)), bufferSize_(chunkSize) {
  data_ = buffer_.get();
}

bool StreamLineReader::Refill() {
  end_ = source_->Read(buffer_.get(), bufferSize_);
  if (head_.size() < kHeadSize) head_.append(data_, std::min(end_, kHeadSize - head_.size()));
  return end_ > 0;
}

void StreamLineReader::ReadToEndAndClose() {
  // A NUL byte ends the text, whether the lines reached it or not (the net
  // list may have ended before it): what follows it, even endless, is not
  // read.
  auto hasNul = [](const char* bytes, std::size_t size) { return std::memchr(bytes, 0, size) != nullptr; };
  bool ended = NulLine() != 0 || hasNul(data_ + pos_, end_ - pos_);
  std::size_t got;
  while (!ended && (got = source_->Read(buffer_.get(), bufferSize_)) > 0) {
    if (head_.size() < kHeadSize) head_.append(buffer_.get(), std::min(got, kHeadSize - head_.size()));
    ended = hasNul(buffer_.get(), got);
  }
  source_->Close();
  pos_ = end_ = 0;
}

void StreamLineReader::CompleteHead() noexcept {
  try {
    while (head_.size() < kHeadSize) {
      std::size_t got = source_->Read(buffer_.get(), std::min(bufferSize_, kHeadSize - head_.size()));
      if (got == 0) break;
      head_.append(buffer_.get(), got);
    }
  } catch (...) {
  }
  pos_ = end_ = 0;
}

FileLineReader::FileLineReader(const std::string& path, std::size_t chunkSize)
    : StreamLineReader(std::make_unique<SourceFile>(path), chunkSize) {}

}  // namespace korvane
