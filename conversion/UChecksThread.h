#pragma once

// The netlist checks on a thread of their own. Looking up every pin's part
// in a part list of a million references misses the processor's caches at
// almost every pin; on a second core that costs the conversion little. The
// converter hands over each record as it goes, copied out of the line
// reader's buffer into batches; the checks take them in the same order, so
// their warnings come out as they would on one thread. A netlist that fits
// in one batch (most boards) is checked at the end, where Finish() is
// called, and no thread is started.

#include <cstddef>
#include <cstdint>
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
    Put<kPart>(part.line, line, part.first, part.second, part.package, part.packageEnd, written);
  }
  void RenamedPackage(std::string_view name, std::size_t line) { Put<kRenamedPackage>(name, line); }
  void PartListEnd(std::size_t line) { Put<kPartListEnd>({}, line); }
  void Gap(std::string_view dropped) { Put<kGap>(dropped, line_); }
  void NetListHeader(std::string_view header, std::size_t line) { Put<kNetListHeader>(header, line); }
  void Net(const NetHeader& header, std::size_t line) { Put<kNet>(header.line, line, header.comma); }
  // A pin record's second comma is handed over one past its place, so that
  // a record of one comma (npos) takes one byte too.
  void Record(const NetRecord& record, std::size_t line) {
    Put<kRecord>(record.line, line, record.first, record.second + 1);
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
    if (batch_->size() >= kBytesPerBatch) Send();
    char* start = batch_->Reserve(1 + 10 * (2 + sizeof...(Numbers)) + text.size());
    char* at = start;
    *at++ = hook;
    at = PutNumber(at, line - line_);
    line_ = line;
    at = PutNumber(at, text.size());
    ((at = PutNumber(at, numbers)), ...);
    TextBuffer::CopySmall(at, text.data(), text.size());
    batch_->Commit(static_cast<std::size_t>(at - start) + text.size());
  }
  static char* PutNumber(char* at, std::size_t n) {
    for (; n >= 0x80; n >>= 7) *at++ = static_cast<char>(n | 0x80);
    *at++ = static_cast<char>(n);
    return at;
  }
  // Hands the batch being filled over and takes an empty one.
  void Send();

  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<TextBuffer> batch_;  // being filled
  std::size_t line_ = 0;               // of the last hook call
};

}  // namespace korvane
