#pragma once

// The old side of the change report: the PADS netlist that a conversion is
// about to replace, read part line by part line and net by net.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

// Where a part line's reference ends ("R1 10k@RES40": at its first blank or
// tab), or npos when the line has none.
std::size_t PartReferenceEnd(std::string_view line);

class FileLineReader;

// The old side: the PADS netlist a replacement of the destination replaces,
// read front to back through one bounded buffer as the comparison asks for
// its parts, then its nets. Raises nothing: a read error, a text cut short
// or a line these rules cannot read (one edited by hand) sets Failed().
class OldBoard {
 public:
  // The file at `path` (through its links), when it is a regular file whose
  // first line is the PADS header, read up to its *PART* line; nothing for
  // any other file or one that cannot be read.
  static std::unique_ptr<OldBoard> Open(const std::string& path);
  ~OldBoard();
  OldBoard(const OldBoard&) = delete;
  OldBoard& operator=(const OldBoard&) = delete;

  // The next line of the *PART* section, "R1 10k@RES40"; false at its end
  // (the *NET* line) or on a fault.
  bool NextPart(std::string& line);
  // The next net: its name and its pin lines, joined by CR LF; false at
  // *END* or on a fault. The part lines not asked for are passed over.
  bool NextNet(std::string& name, std::string& pins);
  // Whether the next part line, or the next net, is these very bytes: then
  // it is read and passed over; otherwise it stays the next one NextPart()
  // or NextNet() gives. A board converted again is mostly the same text,
  // and this compares it without copying it. `line` is a part line as the
  // converter writes it, a blank after the reference.
  bool SkipPartIfSame(std::string_view line);
  bool SkipNetIfSame(std::string_view name, std::string_view pinLines);
  std::size_t PartsRead() const noexcept { return parts_; }
  bool Failed() const noexcept { return failed_; }
  // Read whole, up to *END*, with no NUL byte cutting it short.
  bool Ended() const noexcept;
  void Close() noexcept;

 private:
  explicit OldBoard(std::unique_ptr<FileLineReader> reader);
  bool Read(std::string_view& line);
  bool ReadPart(std::string_view& line, std::string_view same = {});
  bool BeginNet();
  enum class NetLine { Pins, End, Fault };
  NetLine ReadNetLine(std::string_view& line);

  std::unique_ptr<FileLineReader> reader_;
  bool failed_ = false;
  bool partsEnded_ = false;
  bool netsEnded_ = false;
  bool named_ = false;  // next_ holds the name of the net to come
  std::string next_;
  std::size_t parts_ = 0;
  // The item a Skip...IfSame() read and found different, still to be given.
  bool partHeld_ = false;
  std::string heldPart_;
  bool netHeld_ = false;
  std::string heldName_;
  std::string heldPins_;
};

}  // namespace korvane
