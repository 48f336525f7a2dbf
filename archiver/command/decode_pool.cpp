/*
 * Reads members whole into memory and runs decoding jobs on worker threads. Submit gathers jobs in
 * batch_, HandOver moves the batch into queue_ under mutex_, and WorkerLoop runs it and then gives
 * its bytes back, which lets a waiting HandOver go on. batch_ is used without the lock, so Submit,
 * Wait and WaitUntil must be called from one thread.
 */
#include "archiver/command/decode_pool.h"

#include <new>

#include "archiver/codec/thread_count.h"
#include "archiver/format/result.h"

namespace lzh {

Result ReadPackedMember(ArchiveReader& reader, const MemberHeader& member, PackedMember& packed) {
  try {
    packed.header = member;
    MemorySink sink;
    sink.bytes.reserve(static_cast<size_t>(member.header_size + member.compressed_size));
    Result code = reader.CopyRaw(member, sink);
    // Moved even when reading failed, so packed is complete only if the code is kOk.
    packed.raw = std::move(sink.bytes);
    return code;
  } catch (const std::bad_alloc&) {
    return kErrorMemory;
  }
}

Result DecodePackedMember(const PackedMember& packed, ByteSink& out) {
  const MemberHeader& m = packed.header;
  if (m.method == Method::kLhd)
    return kOk;
  // Keeps the pointer and length below inside raw when the read came up short.
  if (packed.raw.size() != m.header_size + m.compressed_size)
    return kErrorArchiveRead;
  MemorySource data(packed.raw.data() + m.header_size, static_cast<size_t>(m.compressed_size));
  return DecodeMemberData(m, data, out);
}

DecodePool::DecodePool(int threads) {
  threads = ThreadCount(threads);
  for (int i = 0; threads > 1 && i < threads; ++i) {
    try {
      workers_.emplace_back(&DecodePool::WorkerLoop, this);
    } catch (...) {
      break;  // work with the threads there are, or on the calling one
    }
  }
}

DecodePool::~DecodePool() {
  HandOver();  // whatever was submitted runs, as callers may count on its effects
  {
    // Workers leave only when closing_ is set and queue_ is empty, so queued batches still run
    // before the joins end.
    std::lock_guard<Mutex> lock(mutex_);
    closing_ = true;
    work_.notify_all();
  }
  for (std::thread& t : workers_)
    t.join();
}

// A batch goes to a worker once it holds this many jobs or bytes.
constexpr size_t kBatchJobs = 32;
constexpr size_t kBatchBytes = 256u << 10;

void DecodePool::Submit(size_t bytes, std::function<void()> job) {
  if (workers_.empty()) {
    job();
    return;
  }
  batch_.jobs.push_back(std::move(job));
  batch_.bytes += bytes;
  if (batch_.jobs.size() >= kBatchJobs || batch_.bytes >= kBatchBytes)
    HandOver();
}

void DecodePool::HandOver() {
  if (batch_.jobs.empty())
    return;
  std::unique_lock<Mutex> lock(mutex_);
  // With 23 MiB held, a 2 MiB batch waits, as the budget is 24 MiB. A batch larger than the budget
  // enters once nothing is held.
  done_.wait(lock, [&] { return held_ == 0 || held_ + batch_.bytes <= kParallelBudget; });
  held_ += batch_.bytes;
  queue_.push_back(std::move(batch_));
  // The move leaves the old byte count behind, so the batch is reset.
  batch_ = Batch();
  work_.notify_one();
}

void DecodePool::Wait() {
  if (workers_.empty())
    return;
  HandOver();
  std::unique_lock<Mutex> lock(mutex_);
  // An empty queue is not enough: a worker may still be running the last batch.
  done_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void DecodePool::WaitUntil(const std::function<bool()>& done) {
  if (workers_.empty())
    return;
  HandOver();
  std::unique_lock<Mutex> lock(mutex_);
  done_.wait(lock, [&] { return done() || (queue_.empty() && running_ == 0); });
}

void DecodePool::WorkerLoop() noexcept {
  std::unique_lock<Mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty())
      return;  // closing, and nothing left
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    // Jobs run unlocked, so other workers can take batches meanwhile.
    lock.unlock();
    for (std::function<void()>& job : batch.jobs) {
      try {
        job();
      } catch (...) {
        // jobs report their own failures; nothing may leave a worker thread
      }
      job = nullptr;  // frees what the job held
    }
    lock.lock();
    --running_;
    held_ -= batch.bytes;
    done_.notify_one();
  }
}

}  // namespace lzh
