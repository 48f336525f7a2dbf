// The worker side of the archive writer: threads that claim file members in order and compress
// each into its spool, a queue of 64 KiB chunks that the writing thread drains (writer_state.h).
//
// The head member's spool holds up to kHeadSpool; the members after it share kWaitingSpool
// between them, so that while a big file streams at the head the workers go on with the small
// files behind it and wait only once that budget is used up.

#include <algorithm>

#include "archiver/codec/thread_count.h"
#include "archiver/format/writer_state.h"

namespace lzh::writer {
namespace {

constexpr size_t kHeadSpool = 1 << 20;      // spooled for the head member, which the writer drains
constexpr size_t kWaitingSpool = 32 << 20;  // spooled for all the members after it together

// A worker's output: a bounded spool that the writer drains once the member is at the head.
class SpoolOutput : public JobOutput {
 public:
  SpoolOutput(State& s, Entry& e) : s_(s), e_(e) {}
  bool Write(const uint8_t* data, size_t size) override {
    if (pending_.capacity() < kJobChunk)
      pending_.reserve(kJobChunk);
    while (size > 0) {
      size_t n = std::min(size, kJobChunk - pending_.size());
      pending_.insert(pending_.end(), data, data + n);
      data += n;
      size -= n;
      if (pending_.size() == kJobChunk && !Push())
        return false;
    }
    return true;
  }
  bool Flush() override { return pending_.empty() || Push(); }
  bool Restart() override {
    pending_.clear();
    std::lock_guard<Mutex> lock(s_.mutex);
    s_.total_queued -= e_.queued;
    e_.queued = 0;
    e_.chunks.clear();
    ++e_.generation;
    s_.cv.notify_all();
    return !s_.stop;
  }

 private:
  bool Push() {
    if (pending_.size() < pending_.capacity() / 2) {
      // The tail of a small member: keep only its bytes, so the budget counts what is held.
      pending_ = std::vector<uint8_t>(pending_.begin(), pending_.end());
    }
    std::unique_lock<Mutex> lock(s_.mutex);
    s_.cv.wait(lock, [&] {
      if (s_.stop)
        return true;
      if (s_.writing && s_.head == e_.index)
        return e_.queued < kHeadSpool;
      // Always room for one chunk: a spool the budget cannot hold still moves on at the head.
      return s_.total_queued == 0 || s_.total_queued + pending_.size() <= kWaitingSpool;
    });
    if (s_.stop)
      return false;
    size_t n = pending_.size();
    e_.chunks.push_back(std::move(pending_));
    e_.queued += n;
    s_.total_queued += n;
    s_.cv.notify_all();
    lock.unlock();
    pending_ = std::vector<uint8_t>();
    return true;
  }

  State& s_;
  Entry& e_;
  std::vector<uint8_t> pending_;
};

// The next file that nobody compresses yet, marked as taken; null when there is none.
Entry* ClaimLocked(State& s) {
  while (!s.stop && s.next_claim < s.entries.size()) {
    Entry* e = s.entries[s.next_claim++].get();
    if (e && e->kind == Kind::kFile && e->status == JobStatus::kPending) {
      e->status = JobStatus::kRunning;
      return e;
    }
  }
  return nullptr;
}

// A worker thread's whole body; RunFileJob catches what a job can throw.
void WorkerLoop(State& s) noexcept {
  std::unique_ptr<LhEncoder> encoder;  // this worker's, for every member it compresses
  std::unique_lock<Mutex> lock(s.mutex);
  for (;;) {
    Entry* e = ClaimLocked(s);
    if (!e) {
      if (s.stop || s.closing)
        return;
      s.cv.wait(lock);
      continue;
    }
    JobContext job = ContextFor(s, *e, &encoder);
    job.read = TakeReadAhead(s, *e, lock);
    lock.unlock();
    SpoolOutput out(s, *e);
    JobResult r = RunFileJob(job, out);
    lock.lock();
    ReleaseReadAhead(s, *e);
    if (r.status == JobStatus::kDone) {
      e->result = r;
      e->status = JobStatus::kDone;
    } else {
      s.total_queued -= e->queued;
      e->queued = 0;
      e->chunks.clear();
      e->result = r;
      e->status = r.status;  // kFailed or kStopped
    }
    s.cv.notify_all();
  }
}

}  // namespace

void StartWorkers(State& s, int threads, bool read_ahead) {
  threads = ThreadCount(threads);
  // One thread: the writing thread compresses everything itself, with no worker at all.
  for (int i = 0; threads > 1 && i < threads; ++i) {
    try {
      s.workers.emplace_back(WorkerLoop, std::ref(s));
    } catch (...) {
      break;  // no more threads: work with the ones there are
    }
  }
  if (read_ahead && !s.workers.empty())
    PlanReaders(s, threads);
}

void StopWorkers(State& s) {
  {
    std::lock_guard<Mutex> lock(s.mutex);
    s.closing = true;
    s.cv.notify_all();
  }
  for (std::thread& t : s.workers)
    t.join();
  s.workers.clear();
  for (std::thread& t : s.readers)
    t.join();
  s.readers.clear();
}

}  // namespace lzh::writer
