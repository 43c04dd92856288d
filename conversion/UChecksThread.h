#pragma once

// The netlist checks on a thread of their own. Looking up every pin's part
// in a part list of a million references misses the processor's caches at
// almost every pin; on a second core that costs the conversion little. The
// converter hands over each record as it goes, copied out of the line
// reader's buffer into batches; the checks take them in the same order, so
// their warnings come out as they would on one thread. A netlist that fits
// in one batch (most boards) is checked at the end, where Finish() is
// called, and no thread is started.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "UConversionStats.h"
#include "UNetlistChecks.h"
#include "USdfRecords.h"
#include "UTextBuffer.h"

namespace korvane {

class ChecksThread {
 public:
  ChecksThread();
  // Stops the thread, whatever it was doing: a conversion that failed
  // leaves without waiting for the checks.
  ~ChecksThread();
  ChecksThread(const ChecksThread&) = delete;
  ChecksThread& operator=(const ChecksThread&) = delete;

  // NetlistChecks' hooks, handed over as they are called. Inline: the
  // converter calls them for every record.
  void PartListHeader(std::string_view header, std::size_t line) { Put<kPartListHeader>(header, line); }
  void Part(const PartRecord& part, std::size_t line, std::size_t written) {
    if (line == line_ + 1 && part.line.size() < 0x80 && written < 0x80) {
      using Word = std::uint64_t;
      PutShort(part.line, kPart | Word{part.first} << 24 | Word{part.second} << 32 | Word{part.package} << 40 |
                              Word{part.packageEnd} << 48 | Word{written} << 56, 8);
    } else {
      Put<kPart>(part.line, line, part.first, part.second, part.package, part.packageEnd, written);
    }
  }
  void RenamedPackage(std::string_view name, std::size_t line) { Put<kRenamedPackage>(name, line); }
  void PartListEnd(std::size_t line) { Put<kPartListEnd>({}, line); }
  void Gap(std::string_view dropped) { Put<kGap>(dropped, line_); }
  void NetListHeader(std::string_view header, std::size_t line) { Put<kNetListHeader>(header, line); }
  void Net(const NetHeader& header, std::size_t line) { Put<kNet>(header.line, line, header.comma); }
  // A record stands on the line after its header's or the record's before
  // it, so the converter need not say which. Its second comma is handed over
  // one past its place, so that a record of one comma (npos) takes one byte
  // too.
  void Record(const NetRecord& record) {
    if (record.line.size() < 0x80) {
      PutShort(record.line, kRecord | std::uint64_t{record.first} << 24 | std::uint64_t{record.second + 1} << 32, 5);
    } else {
      Put<kRecord>(record.line, line_ + 1, record.first, record.second + 1);
    }
  }
  // Only a line too long for a reader makes the checks say anything here.
  void NetEnd(std::size_t longestWritten) {
    if (longestWritten > NetlistChecks::kReaderLineLimit) Put<kNetEnd>({}, line_, longestWritten);
  }
  void NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul);

  // Waits for the checks to see everything, then returns their warnings;
  // rethrows what stopped them (memory running out). Call once, after
  // NetListEnd().
  std::vector<ConversionWarning> Finish();

 private:
  enum Hook : char {
    kPartListHeader,
    kPart,
    kRenamedPackage,
    kPartListEnd,
    kGap,
    kNetListHeader,
    kNet,
    kRecord,
    kNetEnd,
    kNetListEnd,
  };
  // How many numbers of its own each hook hands over, in the order above.
  static constexpr unsigned char kNumbers[] = {0, 5, 0, 0, 0, 0, 1, 2, 1, 3};
  static constexpr unsigned kMostNumbers = 5;

  // A batch is handed over once it holds this many bytes.
  static constexpr std::size_t kBytesPerBatch = 128 * 1024;

  // A batch is one run of bytes: every hook call is its hook, then numbers
  // (how far its line is past the call before's, the size of its text, its
  // own numbers), then the text. A number takes seven bits a byte, so a pin
  // record's numbers take a byte each, and what crosses from one core to the
  // other is little more than the record itself (measured: fixed 24-byte
  // events plus the line cost the conversion about twice the time).
  template <Hook hook, typename... Numbers>
  void Put(std::string_view text, std::size_t line, Numbers... numbers) {
    static_assert(sizeof...(Numbers) == kNumbers[hook]);
    std::size_t most = 1 + 10 * (2 + sizeof...(Numbers)) + text.size();
    if (at_ >= full_ || static_cast<std::size_t>(end_ - at_) < most) MakeRoom(most);
    char* at = at_;
    *at++ = hook;
    at = PutNumber(at, line - line_);
    line_ = line;
    at = PutNumber(at, text.size());
    ((at = PutNumber(at, numbers)), ...);
    TextBuffer::CopySmall(at, text.data(), text.size());
    at_ = at + text.size();
  }
  // The usual call, a part or a record on the line after the call before's,
  // short enough that each of its numbers takes one byte: the hook and all
  // of them are one word. `head` holds the hook and the call's own numbers
  // from its fourth byte on; here go the line's step and the text's size.
  // A batch is handed over at `full_` and has room past it for one of these.
  // (Measured with callgrind at 100 000 ISIS-shaped parts: with the cursor
  // and this word, what the checks add to the converter fell from 46 M
  // instructions to 28 M.)
  void PutShort(std::string_view text, std::uint64_t head, std::size_t headSize) {
    static_assert(std::endian::native == std::endian::little);
    if (at_ >= full_) MakeRoom(0);
    head |= std::uint64_t{1} << 8 | std::uint64_t{text.size()} << 16;
    std::memcpy(at_, &head, sizeof head);
    TextBuffer::CopySmall(at_ + headSize, text.data(), text.size());
    at_ += headSize + text.size();
    ++line_;
  }
  static char* PutNumber(char* at, std::size_t n) {
    for (; n >= 0x80; n >>= 7) *at++ = static_cast<char>(n | 0x80);
    *at++ = static_cast<char>(n);
    return at;
  }
  // Hands the batch over once full, and makes sure the one being filled has
  // room for `bytes` more.
  void MakeRoom(std::size_t bytes);
  // Hands the batch being filled over; returns an empty one.
  std::unique_ptr<TextBuffer> Send();
  // Fills `batch` from now on, with room for `bytes` at least.
  void Fill(std::unique_ptr<TextBuffer> batch, std::size_t bytes);

  struct Shared;
  std::unique_ptr<Shared> shared_;
  // The batch being filled, through a cursor of its own: the converter pays
  // for every byte of bookkeeping here, once a record.
  std::unique_ptr<TextBuffer> batch_;
  char* at_ = nullptr;
  char* full_ = nullptr;
  char* end_ = nullptr;
  std::size_t line_ = 0;  // of the last hook call
};

}  // namespace korvane
