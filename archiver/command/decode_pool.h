#pragma once
// Decoding members on several threads for "x" and for the check of a new archive. The reading
// thread reads a member's stored bytes into memory and hands them over; a bound on the bytes
// held at once keeps the memory small whatever the archive holds.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "archiver/codec/byte_stream.h"
#include "archiver/codec/thread_sync.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/member.h"
#include "archiver/format/result.h"

namespace lzh {

// Members stored in at most this many bytes are decoded on a worker; larger ones stream through
// the reading thread.
constexpr uint64_t kParallelMember = 4u << 20;
// The stored bytes held by queued and running jobs together.
constexpr size_t kParallelBudget = 24u << 20;

// A member's header with its stored data (header bytes first, as in the archive).
struct PackedMember {
  MemberHeader header;
  std::vector<uint8_t> raw;
};

// Reads the current member of reader (as Next returned it) with its data into packed.
[[nodiscard]] Result ReadPackedMember(ArchiveReader& reader, const MemberHeader& member,
                                      PackedMember& packed);

// Decodes packed data into out and checks the CRC, with the codes of ArchiveReader::Extract.
[[nodiscard]] Result DecodePackedMember(const PackedMember& packed, ByteSink& out);

class DecodePool {
 public:
  // threads 0: one per core; with one thread every job runs inside Submit.
  explicit DecodePool(int threads);
  ~DecodePool();
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  // Queues job, which holds bytes of stored data, for a worker; waits while the budget is full
  // (a batch alone always gets in). job must not throw.
  void Submit(size_t bytes, std::function<void()> job);
  // Returns once every job submitted so far has finished. Jobs may still be waiting to be
  // handed over until it is called.
  void Wait();
  // Returns once done() holds, asked again each time a worker ends a batch, or once every job
  // has finished. done is asked under the pool's lock.
  void WaitUntil(const std::function<bool()>& done);
  bool parallel() const { return !workers_.empty(); }
  // The one choice between the two ways of decoding a member: true when it streams through the
  // reading thread (no workers, or too big to hold), false when it goes to a worker.
  bool Streams(const MemberHeader& member) const {
    return !parallel() || member.compressed_size > kParallelMember;
  }

 private:
  // Small members go to a worker in batches: one hand-over per member would cost more in
  // wake-ups than decoding them.
  struct Batch {
    size_t bytes = 0;
    std::vector<std::function<void()>> jobs;
  };
  void HandOver();
  void WorkerLoop() noexcept;  // a worker thread's whole body

  Batch batch_;  // being gathered by the submitting thread

  Mutex mutex_;
  CondVar work_;             // workers wait here for a job
  CondVar done_;             // the submitting thread waits here for room or the end
  std::deque<Batch> queue_;  // batches nobody has taken yet
  size_t held_ = 0;          // bytes of batches queued or running
  size_t running_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace lzh
