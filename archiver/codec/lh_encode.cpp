// The -lh5-/-lh6-/-lh7- encoder. The input is cut into chunks of fixed size, each encoded on its
// own (see chunk_encoder.h) and their bit strings joined in order, so the stream depends only on
// the data: never on how Write splits it, nor on how many threads encode it. An input of more
// than one chunk gets a few threads of its own; the calling thread feeds them, encodes the last
// chunk itself and joins the results.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "archiver/codec/bit_writer.h"
#include "archiver/codec/chunk_encoder.h"
#include "archiver/codec/thread_count.h"
#include "archiver/codec/thread_sync.h"
#include "archiver/codec/lh_codec.h"

namespace lzh {
namespace {

// Threads per encoder, the calling thread included. On the tree the members after a 30 MB file
// wait for it once the archive writer's spools are full: with 4 threads the cores idled for a
// third of a second there, with 8 they stay busy, and more gained nothing.
constexpr int kMaxThreads = 8;

struct Chunk {
  std::unique_ptr<uint8_t[]> data;  // the window before the chunk, then the chunk
  uint32_t prefix = 0;
  uint32_t size = 0;  // bytes of the chunk itself
  BitWriter bits;
  bool done = false;  // guarded by Pool::mutex while the chunk is queued
};

// Worker threads and the chunks waiting for them.
struct Pool {
  Mutex mutex;
  CondVar work;
  CondVar finished;
  std::deque<Chunk*> queue;
  bool stop = false;
  std::vector<std::unique_ptr<ChunkEncoder>> encoders;
  std::vector<std::thread> threads;

  ~Pool() {
    {
      std::lock_guard<Mutex> lock(mutex);
      stop = true;
    }
    work.notify_all();
    for (std::thread& t : threads)
      t.join();
  }

  void Run(ChunkEncoder& encoder) noexcept {  // a worker thread's whole body
    for (;;) {
      Chunk* c = nullptr;
      {
        std::unique_lock<Mutex> lock(mutex);
        work.wait(lock, [&] { return stop || !queue.empty(); });
        if (stop)
          return;
        c = queue.front();
        queue.pop_front();
      }
      encoder.Encode(c->data.get(), c->prefix, c->prefix + c->size, false, c->bits);
      {
        std::lock_guard<Mutex> lock(mutex);
        c->done = true;
      }
      finished.notify_all();
    }
  }
};

int ThreadBudget(int max_threads) {
  // Never wider than kMaxThreads, which keeps one big file's memory bounded.
  return std::min(kMaxThreads, ThreadCount(max_threads));
}

}  // namespace

struct LhEncoder::State {
  Method method = Method::kLh5;
  unsigned window = 0;
  int max_threads = 0;
  bool ok = false;
  bool failed = false;
  bool finished = false;

  ChunkEncoder encoder;                        // the calling thread's
  std::unique_ptr<Chunk> fresh;                // being filled by Write
  std::deque<std::unique_ptr<Chunk>> pending;  // handed to the pool, in stream order
  std::vector<std::unique_ptr<Chunk>> spare;
  std::unique_ptr<Pool> pool;
  bool pool_tried = false;
  size_t in_flight_limit = 1;

  BitWriter bits;  // the joined stream; whole bytes go to the sink at once
  uint64_t written = 0;

  ~State() { pool.reset(); }  // the workers hold pointers into pending
};

namespace {

using State = LhEncoder::State;

std::unique_ptr<Chunk> NewChunk(State& s) {
  std::unique_ptr<Chunk> c;
  if (!s.spare.empty()) {
    c = std::move(s.spare.back());
    s.spare.pop_back();
  } else {
    c.reset(new (std::nothrow) Chunk);
    if (c)
      c->data.reset(new (std::nothrow) uint8_t[s.window + kChunkSize]);
    if (!c || !c->data)
      return nullptr;
  }
  c->prefix = 0;
  c->size = 0;
  c->bits.Clear();
  c->done = false;
  return c;
}

bool Flush(State& s, ByteSink& out) {
  if (s.bits.size() == 0)
    return true;
  if (!out.Write(s.bits.data(), s.bits.size())) {
    s.failed = true;
    return false;
  }
  s.written += s.bits.size();
  s.bits.DropBytes();
  return true;
}

bool Join(State& s, std::unique_ptr<Chunk> c, ByteSink& out) {
  s.bits.Append(c->bits);
  c->bits.Clear();
  s.spare.push_back(std::move(c));
  return Flush(s, out);
}

// Workers for an input of several chunks; none when threads cannot be had.
void StartPool(State& s) {
  s.pool_tried = true;
  int workers = ThreadBudget(s.max_threads) - 1;
  if (workers < 1)
    return;
  std::unique_ptr<Pool> pool(new (std::nothrow) Pool);
  if (!pool)
    return;
  try {
    for (int i = 0; i < workers; ++i) {
      std::unique_ptr<ChunkEncoder> e(new (std::nothrow) ChunkEncoder);
      if (!e || !e->Init(s.method))
        break;
      ChunkEncoder* raw = e.get();
      pool->encoders.push_back(std::move(e));
      pool->threads.emplace_back([p = pool.get(), raw] { p->Run(*raw); });
    }
  } catch (...) {
    // Threads or memory ran out: work with the workers there are.
  }
  if (pool->threads.empty())
    return;
  // As many chunks queued as running keep every worker busy while the caller joins; each
  // costs about two chunks of memory (input and bits).
  s.in_flight_limit = 2 * pool->threads.size();
  s.pool = std::move(pool);
}

bool WaitForOldest(State& s, ByteSink& out) {
  Chunk* c = s.pending.front().get();
  {
    std::unique_lock<Mutex> lock(s.pool->mutex);
    s.pool->finished.wait(lock, [&] { return c->done; });
  }
  std::unique_ptr<Chunk> done = std::move(s.pending.front());
  s.pending.pop_front();
  return Join(s, std::move(done), out);
}

// Joins the chunks the workers have finished, in order, without waiting.
bool JoinFinished(State& s, ByteSink& out) {
  while (!s.pending.empty()) {
    {
      std::lock_guard<Mutex> lock(s.pool->mutex);
      if (!s.pending.front()->done)
        return true;
    }
    if (!WaitForOldest(s, out))
      return false;
  }
  return true;
}

// A full chunk that is not the last: to a worker, or encoded here when there are none.
bool Dispatch(State& s, std::unique_ptr<Chunk> c, ByteSink& out) {
  if (!s.pool_tried)
    StartPool(s);
  if (!s.pool) {
    s.encoder.Encode(c->data.get(), c->prefix, c->prefix + c->size, false, c->bits);
    return Join(s, std::move(c), out);
  }
  while (s.pending.size() >= s.in_flight_limit) {
    if (!WaitForOldest(s, out))
      return false;
  }
  Chunk* raw = c.get();
  s.pending.push_back(std::move(c));
  {
    std::lock_guard<Mutex> lock(s.pool->mutex);
    s.pool->queue.push_back(raw);
  }
  s.pool->work.notify_one();
  return JoinFinished(s, out);
}

// Starts the chunk after a full one: its prefix is the window of input before it.
bool StartNextChunk(State& s, ByteSink& out) {
  std::unique_ptr<Chunk> next = NewChunk(s);
  if (!next)
    return false;
  Chunk& prev = *s.fresh;
  uint32_t end = prev.prefix + prev.size;
  next->prefix = std::min<uint32_t>(s.window, end);
  std::memcpy(next->data.get(), prev.data.get() + end - next->prefix, next->prefix);
  std::unique_ptr<Chunk> full = std::move(s.fresh);
  s.fresh = std::move(next);
  return Dispatch(s, std::move(full), out);
}

bool WriteData(State& s, const uint8_t* data, size_t size, ByteSink& out) {
  while (size > 0) {
    if (!s.fresh) {
      s.fresh = NewChunk(s);
      if (!s.fresh)
        return false;
    }
    // A full chunk goes only once more input shows it is not the last.
    if (s.fresh->size == kChunkSize && !StartNextChunk(s, out))
      return false;
    Chunk& c = *s.fresh;
    size_t n = std::min<size_t>(size, kChunkSize - c.size);
    std::memcpy(c.data.get() + c.prefix + c.size, data, n);
    c.size += static_cast<uint32_t>(n);
    data += n;
    size -= n;
  }
  return true;
}

bool FinishData(State& s, ByteSink& out) {
  if (s.fresh) {
    Chunk& c = *s.fresh;
    s.encoder.Encode(c.data.get(), c.prefix, c.prefix + c.size, true, c.bits);
  }
  while (!s.pending.empty()) {
    if (!WaitForOldest(s, out))
      return false;
  }
  if (s.fresh && !Join(s, std::move(s.fresh), out))
    return false;
  s.encoder.WriteFinalBlock(s.bits);
  s.bits.PadToByte();
  return Flush(s, out);
}

}  // namespace

LhEncoder::LhEncoder(Method method, int max_threads) : state_(new (std::nothrow) State) {
  if (!state_)
    return;
  state_->method = method;
  state_->window = WindowSize(method);
  state_->max_threads = max_threads;
  state_->ok = state_->encoder.Init(method);
}

LhEncoder::~LhEncoder() = default;

bool LhEncoder::Write(const uint8_t* data, size_t size, ByteSink& out) {
  State* s = state_.get();
  if (!s || !s->ok || s->failed || s->finished)
    return false;
  bool ok = false;
  try {
    ok = WriteData(*s, data, size, out);
  } catch (...) {
    ok = false;
  }
  if (!ok)
    s->failed = true;
  return ok;
}

bool LhEncoder::Finish(ByteSink& out) {
  State* s = state_.get();
  if (!s || !s->ok || s->failed || s->finished)
    return false;
  s->finished = true;
  bool ok = false;
  try {
    ok = FinishData(*s, out);
  } catch (...) {
    ok = false;
  }
  if (!ok)
    s->failed = true;
  return ok;
}

uint64_t LhEncoder::compressed_size() const {
  return state_ ? state_->written : 0;
}

void LhEncoder::Reset() {
  State* s = state_.get();
  if (!s)
    return;
  s->pool.reset();  // its workers point into pending; a long stream starts a pool of its own
  s->pool_tried = false;
  s->in_flight_limit = 1;
  if (s->fresh)
    s->spare.push_back(std::move(s->fresh));
  for (std::unique_ptr<Chunk>& c : s->pending)
    s->spare.push_back(std::move(c));
  s->pending.clear();
  if (s->spare.size() > 1)
    s->spare.resize(1);  // one chunk is all a short stream needs
  s->bits.Clear();
  s->written = 0;
  s->failed = false;
  s->finished = false;
  // A stream that stopped half way (one that did not shrink) may have left a block behind. The
  // rest of the encoder starts afresh with each chunk, and a new one would cost megabytes of
  // fresh memory for every such member.
  if (s->ok)
    s->encoder.DropBlock();
}

}  // namespace lzh
