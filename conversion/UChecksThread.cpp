#include "UChecksThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace korvane {

namespace {

// This many batches at most wait for the checks, so memory stays bounded
// however far the converter runs ahead.
constexpr std::size_t kBatchesWaiting = 4;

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
  std::thread thread;

  void Replay(const Batch& batch) {
    std::string_view bytes = batch.bytes.View();
    // The pins' lookups are what miss the caches: all of a batch's are asked
    // for first, so that they wait for memory together rather than in turn.
    for (std::size_t n = 0; n < batch.count; ++n) {
      const Event& e = batch.events[n];
      if (e.hook == kRecord) checks.WillCheck(NetRecord{bytes.substr(e.begin, e.size), e.fields[0], e.fields[1]});
    }
    for (std::size_t n = 0; n < batch.count; ++n) {
      const Event& e = batch.events[n];
      std::string_view text = bytes.substr(e.begin, e.size);
      const std::size_t* f = e.fields;
      switch (e.hook) {
        case kPartListHeader: checks.PartListHeader(text, e.line); break;
        case kPart: checks.Part(PartRecord{text, f[0], f[1], f[2], f[3]}, e.line, e.value); break;
        case kPartListEnd: checks.PartListEnd(e.line); break;
        case kGap: checks.Gap(text); break;
        case kNetListHeader: checks.NetListHeader(text, e.line); break;
        case kNet: checks.Net(NetHeader{text, f[0]}, e.line, e.value); break;
        case kRecord: checks.Record(NetRecord{text, f[0], f[1]}, e.line); break;
        case kNetEnd: checks.NetEnd(e.value); break;
        case kNetListEnd: {
          NulEnd nul{f[0], bytes.substr(e.begin + e.size, f[1])};
          checks.NetListEnd(text, e.line, e.value != 0, nul);
          break;
        }
      }
    }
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

ChecksThread::ChecksThread() : shared_(std::make_unique<Shared>()), batch_(std::make_unique<Batch>()) {
  shared_->thread = std::thread([shared = shared_.get()] { shared->Run(); });
}

ChecksThread::~ChecksThread() {
  if (!shared_->thread.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->cancelled = true;
  }
  shared_->changed.notify_all();
  shared_->thread.join();
}

void ChecksThread::Send() {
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
  Event& e = Add(kNetListEnd, ending, line, atEnd ? 1 : 0);
  e.fields[0] = nul.line;
  e.fields[1] = nul.textAfter.size();
  batch_->bytes.Append(nul.textAfter);
}

std::vector<ConversionWarning> ChecksThread::Finish() {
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
