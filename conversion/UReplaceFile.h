#pragma once

// Writes a file so that it is replaced whole or not at all: the text goes to
// a new temporary file beside the destination, which is flushed to disk and
// then put in the destination's place. Until Commit() succeeds the
// destination is untouched; a writer destroyed before that removes its
// temporary file. UReplaceFilePosix.cpp and UReplaceFileWin32.cpp hold the
// platform's way of doing it, over what UReplaceFile.cpp holds for both
// (UReplaceFileParts.h), with the same guarantees:
//
// - the destination is reached as any program of this user would reach it
//   (through its links, under the system's own link protections); a link
//   that leads nowhere is refused rather than followed into a new file;
// - only a regular file is replaced ("la destination n'est pas un fichier
//   ordinaire"), and never a read-only one ("la destination est en lecture
//   seule"), even when this user could write it anyway;
// - the new file keeps the old one's owner and group where this user may set
//   them, its permission bits exactly (set-id bits only with their owner),
//   its access control list and its user attributes;
// - other hard links of the old file keep the old text (OtherLinks() says how
//   many), so that the replacement stays whole or nothing;
// - an interrupted program leaves no temporary file behind;
// - every destination name the file system accepts works.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// windows.h, when included before this, names ReplaceFileW "ReplaceFile".
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace korvane {

class Replacement;  // the platform's own (UReplaceFileParts.h)

class ReplaceFile {
 public:
  explicit ReplaceFile(std::string destination);
  ~ReplaceFile();
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Appends bytes; the destination is checked and the temporary file created
  // on the first call. Throws ConversionError (kind DestinationNotWritten).
  void Write(std::string_view bytes);

  // Flushes and puts the new text in the destination's place, keeping what
  // the platform lets it keep of the old file. Throws ConversionError.
  void Commit();

  // After Commit(): how many other names (hard links) the replaced file had.
  // They still hold the old text.
  std::size_t OtherLinks() const noexcept;

 private:
  std::unique_ptr<Replacement> impl_;
};

// The file a replacement of `destination` would write: the destination
// itself, or the file its links lead to; the destination as given when it
// does not exist or cannot be followed. For a question such as "replace
// this file?" to name the file that will really change.
std::string ReplacedFile(const std::string& destination);

// Installs, for the whole program, handlers of the interruptions a user or
// the session sends (on POSIX every signal whose default ends the program
// and that can be caught, short of the program's own faults: SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGUSR1...; on Windows the console's Ctrl-C,
// close and log-off events) that remove the temporary file of a
// replacement in progress, then end the program as the interruption would
// have. Signals the program was started with ignored stay ignored. Each
// front end calls it once, first thing in main().
void RemoveTemporaryFilesOnInterrupt();

}  // namespace korvane
