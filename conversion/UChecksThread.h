#pragma once

// The netlist checks on a thread of their own. Looking up every pin's part
// in a part list of a million references misses the processor's caches at
// almost every pin; on a second core that costs the conversion next to
// nothing. The converter hands over each record as it goes, copied out of
// the line reader's buffer in batches; the checks take them in the same
// order, so their warnings come out as they would on one thread.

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
  void PartListHeader(std::string_view header, std::size_t line) { Add(kPartListHeader, header, line, 0); }
  void Part(const PartRecord& part, std::size_t line, std::size_t written) {
    Event& e = Add(kPart, part.line, line, written);
    e.fields[0] = part.first;
    e.fields[1] = part.second;
    e.fields[2] = part.package;
    e.fields[3] = part.packageEnd;
  }
  void PartListEnd(std::size_t line) { Add(kPartListEnd, {}, line, 0); }
  void Gap(std::string_view dropped) { Add(kGap, dropped, 0, 0); }
  void NetListHeader(std::string_view header, std::size_t line) { Add(kNetListHeader, header, line, 0); }
  void Net(const NetHeader& header, std::size_t line, std::size_t written) {
    Add(kNet, header.line, line, written).fields[0] = header.comma;
  }
  void Record(const NetRecord& record, std::size_t line) {
    Event& e = Add(kRecord, record.line, line, 0);
    e.fields[0] = record.first;
    e.fields[1] = record.second;
  }
  void NetEnd(std::size_t longestWritten) { Add(kNetEnd, {}, 0, longestWritten); }
  void NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul);

  // Waits for the checks to see everything, then returns their warnings;
  // rethrows what stopped them (memory running out). Call once, after
  // NetListEnd().
  std::vector<ConversionWarning> Finish();

 private:
  enum Hook : std::uint8_t {
    kPartListHeader,
    kPart,
    kPartListEnd,
    kGap,
    kNetListHeader,
    kNet,
    kRecord,
    kNetEnd,
    kNetListEnd,
  };

  // A batch is handed over once it holds this many records or bytes.
  static constexpr std::size_t kEventsPerBatch = 4096;
  static constexpr std::size_t kBytesPerBatch = 128 * 1024;

  // One hook call: its source line copied into the batch, and the record's
  // positions, which count from the start of that line and so stay right in
  // the copy.
  struct Event {
    Hook hook;
    std::size_t line;
    std::size_t value;  // written, longest written, or "at the end"
    std::size_t begin;  // the line's copy in the batch's bytes
    std::size_t size;
    std::size_t fields[4];
  };

  struct Batch {
    Batch() : events(std::make_unique_for_overwrite<Event[]>(kEventsPerBatch)) { bytes.reserve(kBytesPerBatch + 4096); }
    TextBuffer bytes;
    std::unique_ptr<Event[]> events;
    std::size_t count = 0;
  };

  struct Shared;

  Event& Add(Hook hook, std::string_view text, std::size_t line, std::size_t value) {
    if (batch_->count == kEventsPerBatch || batch_->bytes.size() >= kBytesPerBatch) Send();
    Batch& batch = *batch_;
    Event& e = batch.events[batch.count++];
    e.hook = hook;
    e.line = line;
    e.value = value;
    e.begin = batch.bytes.size();
    e.size = text.size();
    batch.bytes.Append(text);
    return e;
  }
  // Hands the batch being filled over and takes an empty one.
  void Send();

  std::unique_ptr<Shared> shared_;
  std::unique_ptr<Batch> batch_;  // being filled
};

}  // namespace korvane
