#pragma once

// The netlist checks on a thread of their own. Looking up every pin's part
// in a part list of a million references misses the processor's caches at
// almost every pin; on a second core that costs the conversion little. The
// converter hands over each record as it goes, copied out of the line
// reader's buffer in batches; the checks take them in the same order, so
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
  void PartListHeader(std::string_view header, std::size_t line) { Add(kPartListHeader, header, line); }
  void Part(const PartRecord& part, std::size_t line, std::size_t written) {
    Add(kPart, part.line, line, part.first, part.second);
    std::size_t package = part.package;
    std::size_t packageEnd = part.packageEnd;
    if (part.line.size() >= kNone) [[unlikely]] {
      std::string_view text = part.line;
      CutLong(text, package, packageEnd);
    }
    Event& more = More({}, written);
    more.a = static_cast<std::uint32_t>(package);
    more.b = static_cast<std::uint32_t>(packageEnd);
  }
  void RenamedPackage(std::string_view name, std::size_t line) { Add(kRenamedPackage, name, line); }
  void PartListEnd(std::size_t line) { Add(kPartListEnd, {}, line); }
  void Gap(std::string_view dropped) { Add(kGap, dropped, 0); }
  void NetListHeader(std::string_view header, std::size_t line) { Add(kNetListHeader, header, line); }
  void Net(const NetHeader& header, std::size_t line) { Add(kNet, header.line, line, header.comma); }
  void Record(const NetRecord& record, std::size_t line) { Add(kRecord, record.line, line, record.first, record.second); }
  // Only a line too long for a reader makes the checks say anything here.
  void NetEnd(std::size_t longestWritten) {
    if (longestWritten > NetlistChecks::kReaderLineLimit) Add(kNetEnd, {}, longestWritten);
  }
  void NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul);

  // Waits for the checks to see everything, then returns their warnings;
  // rethrows what stopped them (memory running out). Call once, after
  // NetListEnd().
  std::vector<ConversionWarning> Finish();

 private:
  enum Hook : std::uint8_t {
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
    kMore,  // what the event before needs beyond one event
  };

  // A batch is handed over once it holds this many events or bytes.
  static constexpr std::size_t kEventsPerBatch = 4096;
  static constexpr std::size_t kBytesPerBatch = 128 * 1024;

  // One hook call in 24 bytes: most are a pin record, and every byte of a
  // batch crosses from one core to the other (measured: events three times
  // this size made the checks cost a tenth more of the conversion's time).
  // The source line is copied into the batch's bytes, one line after the
  // other; `a` and `b` are positions in it, counted from its start, so they
  // stay right in the copy. A line of 4 GiB or more is checked on its first
  // 4 GiB.
  struct Event {
    std::uint64_t line;  // the source line's number, or a count (kNetEnd, kMore)
    std::uint32_t size;  // of the line's copy
    std::uint32_t a;
    std::uint32_t b;
    Hook hook;
  };
  // std::string_view::npos, which a cast to 32 bits gives; every other
  // position lies inside a line shorter than this.
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  static_assert(static_cast<std::uint32_t>(std::string_view::npos) == kNone);

  struct Batch {
    Batch() : events(std::make_unique_for_overwrite<Event[]>(kEventsPerBatch)) { bytes.reserve(kBytesPerBatch + 4096); }
    TextBuffer bytes;
    std::unique_ptr<Event[]> events;
    std::size_t count = 0;
  };

  struct Shared;

  Event& Add(Hook hook, std::string_view text, std::size_t line, std::size_t a = 0, std::size_t b = 0) {
    // Room for this event and a kMore after it.
    if (batch_->count + 2 > kEventsPerBatch || batch_->bytes.size() >= kBytesPerBatch) Send();
    return Put(hook, text, line, a, b);
  }
  // The kMore event after the one just added, in the same batch.
  Event& More(std::string_view text, std::size_t count) { return Put(kMore, text, count, 0, 0); }
  Event& Put(Hook hook, std::string_view text, std::size_t line, std::size_t a, std::size_t b) {
    if (text.size() >= kNone) [[unlikely]] CutLong(text, a, b);
    Batch& batch = *batch_;
    Event& e = batch.events[batch.count++];
    e.hook = hook;
    e.line = line;
    e.size = static_cast<std::uint32_t>(text.size());
    e.a = static_cast<std::uint32_t>(a);
    e.b = static_cast<std::uint32_t>(b);
    batch.bytes.Append(text);
    return e;
  }
  // Cuts a line of 4 GiB or more, and the positions in it, to its first 4 GiB.
  static void CutLong(std::string_view& text, std::size_t& a, std::size_t& b);
  // Hands the batch being filled over and takes an empty one.
  void Send();

  std::unique_ptr<Shared> shared_;
  std::unique_ptr<Batch> batch_;  // being filled
};

}  // namespace korvane
