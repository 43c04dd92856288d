#pragma once

// Writes a file so that it is replaced whole or not at all: the text goes to
// a new temporary file beside the destination, which is flushed to disk and
// then renamed over it. Until Commit() succeeds the destination is untouched;
// a writer destroyed before that removes its temporary file.

#include <string>
#include <string_view>

namespace korvane {

class ReplaceFile {
 public:
  explicit ReplaceFile(std::string destination);
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Appends bytes; the temporary file is created on the first call.
  // Throws ConversionError (kind Write).
  void Write(std::string_view bytes);

  // Flushes, keeps an existing destination's permission bits, and renames
  // the temporary file over the destination. Throws ConversionError.
  void Commit();

  // The file that is finally replaced: the destination, or the file its
  // symbolic links lead to, so that a link stays a link.
  const std::string& Target() const noexcept { return target_; }

 private:
  void Open();
  void Discard() noexcept;

  std::string destination_;
  std::string target_;
  std::string tempPath_;
  std::string tempName_;  // tempPath_ within folderFd_
  int folderFd_ = -1;     // the folder the temporary file was made in
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace korvane
