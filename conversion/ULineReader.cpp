#include "ULineReader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "UConversionError.h"

namespace korvane {

namespace {

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace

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

void LineReader::ScanPastNul(const std::function<bool(std::string_view)>& more) {
  if (nulLine_ == 0) return;
  // The rest of the buffer the NUL stood in is still there: the text ended,
  // so nothing has been read into it since.
  if (pastNul_ < pastNulEnd_ && !more(std::string_view(data_ + pastNul_, pastNulEnd_ - pastNul_))) return;
  pastNul_ = pastNulEnd_ = 0;
  while (Refill()) {
    if (!more(std::string_view(data_, end_))) break;
  }
  pos_ = end_ = 0;
}

MemoryLineReader::MemoryLineReader(std::string_view text) {
  data_ = text.data();
  end_ = text.size();
}

FileLineReader::FileLineReader(const std::string& path, std::size_t chunkSize)
    : path_(path) {
  // O_NONBLOCK so that opening a named pipe with no writer returns at once;
  // anything but a regular file is refused right after.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    int error = errno;
    throw ConversionError(ConversionErrorKind::Source, "Cannot open file",
                          "impossible d'ouvrir le fichier source : " + SystemErrorText(error));
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ConversionError(ConversionErrorKind::Source, "Not a file",
                          "la source n'est pas un fichier ordinaire");
  }
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  buffer_.resize(chunkSize);
  data_ = buffer_.data();
}

FileLineReader::~FileLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileLineReader::ReadSome(char* into, std::size_t capacity) {
  for (;;) {
    ssize_t got = ::read(fd_, into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    int error = errno;
    throw ConversionError(ConversionErrorKind::Source, "Read error",
                          "erreur de lecture du fichier source : " + SystemErrorText(error));
  }
}

bool FileLineReader::Refill() {
  if (fd_ < 0) return false;
  end_ = ReadSome(buffer_.data(), buffer_.size());
  return end_ > 0;
}

void FileLineReader::ReadToEndAndClose() {
  if (fd_ < 0) return;
  while (ReadSome(buffer_.data(), buffer_.size()) > 0) {
  }
  ::close(fd_);
  fd_ = -1;
  pos_ = end_ = 0;
}

}  // namespace korvane
