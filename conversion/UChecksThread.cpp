#include "UChecksThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "UPlatform.h"

namespace korvane {

namespace {

// This many batches at most wait for the checks, so memory stays bounded
// however far the converter runs ahead.
constexpr std::size_t kBatchesWaiting = 64;

}  // namespace

struct ChecksThread::Shared {
  NetlistChecks checks;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Batch>> waiting;  // oldest first
  std::vector<std::unique_ptr<Batch>> spare;   // checked, to be filled again
  bool ended = false;      // every batch has been handed over
  bool cancelled = false;  // the conversion failed: its checks no longer matter
  // Written by the thread alone until it is joined.
  std::exception_ptr failure;
  std::vector<ConversionWarning> warnings;
  std::vector<ReferenceSet::Place> places;  // of the batch being checked
  bool netListBegun = false;
  std::thread thread;

  void Replay(const Batch& batch) {
    const char* bytes = batch.bytes.View().data();
    std::size_t n = 0;
    if (!netListBegun) {
      // The parts' places in the set, asked for ahead in the same way as
      // the pins' below; only a hint, as the set grows meanwhile.
      const char* at = bytes;
      for (std::size_t k = 0; k < batch.count; ++k) {
        const Event& e = batch.events[k];
        if (e.hook == kPart) checks.WillAdd(std::string_view(at, e.size).substr(0, e.a));
        at += e.size;
      }
    }
    // Up to the net list, no record has a part to look up.
    while (!netListBegun && n < batch.count) {
      netListBegun = batch.events[n].hook == kNetListHeader;
      Dispatch(batch, n, bytes);
    }
    // The pins' lookups are what miss the caches: a batch's are all started
    // first, so that they wait for memory together rather than in turn. The
    // part list is whole by now, so the places found stay good.
    places.resize(batch.count);
    const char* at = bytes;
    for (std::size_t k = n; k < batch.count; ++k) {
      const Event& e = batch.events[k];
      if (e.hook == kRecord) places[k] = checks.Locate(NetRecord{{at, e.size}, e.a, Position(e.b)});
      at += e.size;
    }
    while (n < batch.count) Dispatch(batch, n, bytes);
  }

  static std::size_t Position(std::uint32_t p) { return p == kNone ? std::string_view::npos : p; }

  // Replays the event at `n` and moves `n` and `bytes` past it.
  void Dispatch(const Batch& batch, std::size_t& n, const char*& bytes) {
    const Event& e = batch.events[n];
    std::string_view text(bytes, e.size);
    bytes += e.size;
    switch (e.hook) {
      case kPartListHeader: checks.PartListHeader(text, e.line); break;
      case kPart: {
        const Event& more = batch.events[++n];
        checks.Part(PartRecord{text, e.a, e.b, more.a, more.b}, e.line, more.line);
        break;
      }
      case kRenamedPackage: checks.RenamedPackage(text, e.line); break;
      case kPartListEnd: checks.PartListEnd(e.line); break;
      case kGap: checks.Gap(text); break;
      case kNetListHeader: checks.NetListHeader(text, e.line); break;
      case kNet: checks.Net(NetHeader{text, e.a}, e.line); break;
      case kRecord: checks.Record(NetRecord{text, e.a, Position(e.b)}, e.line, places[n]); break;
      case kNetEnd: checks.NetEnd(e.line); break;
      case kNetListEnd: {
        const Event& more = batch.events[++n];
        checks.NetListEnd(text, e.line, e.a != 0, NulEnd{more.line, std::string_view(bytes, more.size)});
        bytes += more.size;
        break;
      }
      case kMore: break;
    }
    ++n;
  }

  void Run() {
    for (;;) {
      std::unique_ptr<Batch> batch;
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
          Replay(*batch);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      batch->bytes.clear();
      batch->count = 0;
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

ChecksThread::ChecksThread() : shared_(std::make_unique<Shared>()), batch_(std::make_unique<Batch>()) {}

ChecksThread::~ChecksThread() {
  if (!shared_->thread.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->cancelled = true;
  }
  shared_->changed.notify_all();
  shared_->thread.join();
}

void ChecksThread::CutLong(std::string_view& text, std::size_t& a, std::size_t& b) {
  text = text.substr(0, kNone - 1);
  if (a != std::string_view::npos && a > text.size()) a = text.size();
  if (b != std::string_view::npos && b > text.size()) b = text.size();
}

void ChecksThread::Send() {
  // The thread starts with the first full batch: most boards fit in one, and
  // Finish() checks them where it is called, without a thread.
  if (!shared_->thread.joinable()) shared_->thread = StartWorkerThread([shared = shared_.get()] { shared->Run(); });
  std::unique_ptr<Batch> next;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->waiting.size() < kBatchesWaiting; });
    shared_->waiting.push_back(std::move(batch_));
    if (!shared_->spare.empty()) {
      next = std::move(shared_->spare.back());
      shared_->spare.pop_back();
    }
  }
  shared_->changed.notify_all();
  batch_ = next ? std::move(next) : std::make_unique<Batch>();
}

void ChecksThread::NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul) {
  Add(kNetListEnd, ending, line, atEnd ? 1 : 0);
  More(nul.textAfter, nul.line);
}

std::vector<ConversionWarning> ChecksThread::Finish() {
  if (!shared_->thread.joinable()) {
    shared_->Replay(*batch_);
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
