#pragma once

// Writes a file so that it is replaced whole or not at all: the text goes to
// a new temporary file beside the destination, which is flushed to disk and
// then put in the destination's place. Until Commit() succeeds the
// destination is untouched; a writer destroyed before that removes its
// temporary file. UReplaceFilePosix.cpp and UReplaceFileWin32.cpp hold the
// platform's way of doing it.

#include <memory>
#include <string>
#include <string_view>

// windows.h, when included before this, names ReplaceFileW "ReplaceFile".
#ifdef ReplaceFile
#undef ReplaceFile
#endif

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

  // Flushes and puts the new text in the destination's place, keeping what
  // the platform lets it keep of the old file. Throws ConversionError.
  void Commit();

  // The file that is finally replaced: the destination, or the file its
  // symbolic links lead to, so that a link stays a link.
  const std::string& Target() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvane
