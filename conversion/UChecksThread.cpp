#include "UChecksThread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "UPlatform.h"

namespace korvane {

namespace {

// This many batches at most wait for the checks (25 MB), so memory stays
// bounded however far the converter runs ahead. Through a part list the
// checks are the slower side (inserting a million references into the set
// misses the caches at almost every one), then they catch up through the
// net list: measured on the isis shape at a million parts, the converter
// waited 25-29 ms for room with 64 batches, 7-12 ms with 128, none with 192.
constexpr std::size_t kBatchesWaiting = 192;
// The checks are woken once this many batches wait for them.
constexpr std::size_t kBatchesPerWakeUp = 4;

std::size_t TakeNumber(const char*& at) {
  std::size_t n = 0;
  for (unsigned shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(*at++);
    n |= std::size_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return n;
  }
}

}  // namespace

struct ChecksThread::Shared {
  NetlistChecks checks;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<TextBuffer>> waiting;  // oldest first
  std::vector<std::unique_ptr<TextBuffer>> spare;   // checked, to be filled again
  bool ended = false;      // every batch has been handed over
  bool cancelled = false;  // the conversion failed: its checks no longer matter
  // Written by the thread alone until it is joined.
  std::exception_ptr failure;
  std::vector<ConversionWarning> warnings;
  std::size_t line = 0;  // of the last hook replayed

  std::vector<ReferenceSet::Place> places;  // of the batch's parts and records
  std::thread thread;

  // One hook call as a batch holds it.
  struct Call {
    Hook hook;
    std::size_t line;
    std::string_view text;
    std::size_t n[kMostNumbers];
  };
  static const char* Take(const char* at, std::size_t& line, Call& call) {
    call.hook = static_cast<Hook>(*at++);
    call.line = line += TakeNumber(at);
    std::size_t size = TakeNumber(at);
    for (unsigned k = 0; k < kNumbers[call.hook]; ++k) call.n[k] = TakeNumber(at);
    call.text = {at, size};
    return at + size;
  }

  // Calls the hooks a batch holds, in order. Inserting the parts and
  // looking up the pins' parts is what misses the processor's caches: a
  // batch's are all started first, so that they wait for memory together
  // rather than in turn. (Measured at a million ISIS-shaped parts: looked up
  // one by one, the pins made the checks fall behind the converter in two
  // runs of six, by up to 160 ms; inserted one by one, the parts spent a
  // third of the checks' time through the part list waiting for bitmap
  // words.)
  void Replay(std::string_view batch) {
    const char* at = batch.data();
    const char* end = at + batch.size();
    Call call;
    places.clear();
    std::size_t ahead = line;
    for (const char* next = at; next < end;) {
      next = Take(next, ahead, call);
      if (NamesPart(call)) places.push_back(checks.Locate(call.text.substr(0, call.n[0])));
    }
    const ReferenceSet::Place* place = places.data();
    while (at < end) {
      at = Take(at, line, call);
      Dispatch(call, place);
      if (NamesPart(call)) ++place;
    }
  }

  // A part or a pin record: its text begins with a part's reference, which
  // its first number ends.
  static bool NamesPart(const Call& call) { return call.hook == kPart || call.hook == kRecord; }

  static NetRecord Record(const Call& call) { return {call.text, call.n[0], call.n[1] - 1}; }

  void Dispatch(const Call& call, const ReferenceSet::Place* place) {
    const std::size_t* n = call.n;
    switch (call.hook) {
      case kPartListHeader: checks.PartListHeader(call.text, call.line); break;
      case kPart: checks.Part(PartRecord{call.text, n[0], n[1], n[2], n[3]}, call.line, n[4], *place); break;
      case kRenamedPackage: checks.RenamedPackage(call.text, call.line); break;
      case kPartListEnd: checks.PartListEnd(call.line); break;
      case kGap: checks.Gap(call.text); break;
      case kNetListHeader: checks.NetListHeader(call.text, call.line); break;
      case kNet: checks.Net(NetHeader{call.text, n[0]}, call.line); break;
      case kRecord: checks.Record(Record(call), call.line, *place); break;
      case kNetEnd: checks.NetEnd(n[0]); break;
      case kNetListEnd:
        // The ending line, then what follows the NUL byte that ended the text.
        checks.NetListEnd(call.text.substr(0, n[0]), call.line, n[1] != 0, NulEnd{n[2], call.text.substr(n[0])});
        break;
    }
  }

  void Run() {
    for (;;) {
      std::unique_ptr<TextBuffer> batch;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !waiting.empty() || ended || cancelled; });
        if (cancelled || waiting.empty()) break;
        batch = std::move(waiting.front());
        waiting.pop_front();
      }
      // After a failure the batches are only taken, so the converter never
      // waits for room that would not come.
      if (!failure) {
        try {
          Replay(batch->View());
        } catch (...) {
          failure = std::current_exception();
        }
      }
      batch->clear();
      {
        std::lock_guard lock(mutex);
        spare.push_back(std::move(batch));
      }
      changed.notify_all();
    }
    if (failure || cancelled) return;
    try {
      warnings = checks.Finish();
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

ChecksThread::ChecksThread() : shared_(std::make_unique<Shared>()) { Fill(std::make_unique<TextBuffer>(), 0); }

ChecksThread::~ChecksThread() {
  if (!shared_->thread.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->cancelled = true;
  }
  shared_->changed.notify_all();
  shared_->thread.join();
}

std::unique_ptr<TextBuffer> ChecksThread::Send() {
  // The thread starts with the first full batch: most boards fit in one, and
  // Finish() checks them where it is called, without a thread.
  if (!shared_->thread.joinable()) shared_->thread = StartWorkerThread([shared = shared_.get()] { shared->Run(); });
  batch_->Commit(static_cast<std::size_t>(at_ - batch_->data()));
  std::unique_ptr<TextBuffer> next;
  bool wake;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->waiting.size() < kBatchesWaiting; });
    shared_->waiting.push_back(std::move(batch_));
    // Through a net list the checks are the quicker side and wait after
    // every batch: woken for each, the thread cost the converter a tenth
    // of its hand-over in the system's wake-ups (measured).
    wake = shared_->waiting.size() >= kBatchesPerWakeUp;
    if (!shared_->spare.empty()) {
      next = std::move(shared_->spare.back());
      shared_->spare.pop_back();
    }
  }
  if (wake) shared_->changed.notify_all();
  return next ? std::move(next) : std::make_unique<TextBuffer>();
}

void ChecksThread::MakeRoom(std::size_t bytes) {
  // An empty batch too small for a long line only grows.
  Fill(at_ == batch_->data() ? std::move(batch_) : Send(), bytes);
}

void ChecksThread::Fill(std::unique_ptr<TextBuffer> batch, std::size_t bytes) {
  batch_ = std::move(batch);
  // Past `full_`, room for the longest short call.
  std::size_t room = std::max(bytes, kBytesPerBatch + 4096);
  at_ = batch_->Reserve(room);
  full_ = at_ + kBytesPerBatch;
  end_ = at_ + room;
}

void ChecksThread::NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul) {
  std::string text(ending);
  text += nul.textAfter;
  Put<kNetListEnd>(text, line, ending.size(), atEnd ? 1 : 0, nul.line);
}

std::vector<ConversionWarning> ChecksThread::Finish() {
  if (!shared_->thread.joinable()) {
    batch_->Commit(static_cast<std::size_t>(at_ - batch_->data()));
    shared_->Replay(batch_->View());
    return shared_->checks.Finish();
  }
  Send();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->ended = true;
  }
  shared_->changed.notify_all();
  shared_->thread.join();
  if (shared_->failure) std::rethrow_exception(shared_->failure);
  return std::move(shared_->warnings);
}

}  // namespace korvane
