// The ordered, parallel archive writer: the head writer.
//
// Members are written strictly in the order they were added. The thread in Finish is the only one
// that touches the archive file; it walks the members in order ("the head"). File members are
// compressed by worker threads into spools of 64 KiB chunks (writer_spool.cpp); the writer drains
// the head member's spool as it fills, so a huge file streams through at most a spool's worth of
// memory. What the threads share and how they meet is in writer_state.h. In a one-thread run (or
// when no worker could be started) the writer compresses each file itself, straight into the
// archive.
//
// Data of a member whose sizes and CRC are not known yet goes behind a placeholder header of the
// final length (the length depends only on the path and on whether the original size needs 64
// bits), and the real header is written over it at the end.

#include "archiver/format/archive_writer.h"

#include <cerrno>
#include <algorithm>
#include <mutex>
#include <new>

#include "archiver/format/writer_state.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lzh {

using writer::ContextFor;
using writer::Entry;
using writer::Kind;
using writer::OnFileAdded;
using writer::StartWorkers;
using writer::State;
using writer::StopWorkers;

namespace {

uint64_t TellFile(FILE* f) {
#ifdef _WIN32
  __int64 p = _ftelli64(f);
#else
  off_t p = ftello(f);
#endif
  return p < 0 ? 0 : static_cast<uint64_t>(p);
}

bool TruncateFile(FILE* f, uint64_t size) {
  if (std::fflush(f) != 0)
    return false;
#ifdef _WIN32
  return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
#else
  return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
}

// The writer's own output when it compresses the head member itself: straight into the archive.
class DirectOutput : public JobOutput {
 public:
  DirectOutput(State& s, uint64_t data_start) : s_(s), data_start_(data_start) {}
  bool Write(const uint8_t* data, size_t size) override { return s_.Write(data, size); }
  bool Flush() override { return true; }
  bool Restart() override { return s_.SeekTo(data_start_); }

 private:
  State& s_;
  uint64_t data_start_;
};

// Replaces the placeholder by the real header and moves behind the data.
bool WriteFinalHeader(State& s, const Entry& e, uint64_t header_at, uint64_t data_start) {
  const JobResult& r = e.result;
  std::vector<uint8_t> header = BuildLevel2Header(e.member, r.method, r.compressed, r.crc);
  if (header.size() != e.header_size || s.pos != data_start + r.compressed) {
    s.SetError(kErrorWrite, true);  // cannot happen: sizes are checked by the job
    return false;
  }
  return s.SeekTo(header_at) && s.Write(header) && s.SeekTo(data_start + r.compressed);
}

void WriteRawEntry(State& s, const Entry& e) {
  if (!SeekFile(e.from, e.offset)) {
    s.SetError(kErrorArchiveRead, true);
    return;
  }
  std::vector<uint8_t> buffer(kJobChunk);
  uint64_t left = e.length;
  while (left > 0) {
    if (s.Stopped())
      return;
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    size_t n = std::fread(buffer.data(), 1, want, e.from);
    if (n != want) {
      s.SetError(kErrorArchiveRead, true);
      return;
    }
    if (!s.Write(buffer.data(), n))
      return;
    left -= n;
  }
}

// A file that cannot be stored: left out, and its copy from the old archive written instead when
// it has one (a file entry's from, offset and length).
void LeaveOutFile(State& s, const Entry& e, Result code) {
  s.LeaveOut(e, code);
  if (e.from != nullptr)
    WriteRawEntry(s, e);
}

void HandleFailed(State& s, const Entry& e, uint64_t header_at, bool started) {
  if (e.result.status == JobStatus::kStopped || s.Stopped())
    return;
  if (e.result.error == kErrorMemory) {
    s.SetError(kErrorMemory, true);
    return;
  }
  if (started && !s.SeekTo(header_at))
    return;
  LeaveOutFile(s, e, e.result.error);
}

void CompressAtHead(State& s, Entry& e) {
  uint64_t header_at = s.pos;
  std::vector<uint8_t> placeholder(e.header_size, 0);
  if (!s.Write(placeholder))
    return;
  DirectOutput out(s, s.pos);
  uint64_t data_start = s.pos;
  e.result = RunFileJob(ContextFor(s, e, &s.head_encoder), out);
  if (e.result.status != JobStatus::kDone) {
    HandleFailed(s, e, header_at, true);
    return;
  }
  WriteFinalHeader(s, e, header_at, data_start);
}

// Writes a member that a worker has finished or is still compressing.
void DrainAtHead(State& s, Entry& e) {
  uint64_t header_at = s.pos, data_start = s.pos;
  bool started = false;
  unsigned generation = 0;
  std::unique_lock<Mutex> lock(s.mutex);
  for (;;) {
    s.cv.wait(lock, [&] { return s.stop || !e.chunks.empty() || Ended(e.status); });
    if (s.stop)
      return;
    if (e.status == JobStatus::kFailed || e.status == JobStatus::kStopped) {
      lock.unlock();
      HandleFailed(s, e, header_at, started);
      return;
    }
    if (!started && e.status == JobStatus::kDone) {
      // Finished while waiting for its turn: the whole data is in the spool, no placeholder.
      std::deque<std::vector<uint8_t>> chunks = std::move(e.chunks);
      e.chunks.clear();
      s.total_queued -= e.queued;
      e.queued = 0;
      s.cv.notify_all();
      lock.unlock();
      std::vector<uint8_t> header =
          BuildLevel2Header(e.member, e.result.method, e.result.compressed, e.result.crc);
      if (!s.Write(header))
        return;
      for (const std::vector<uint8_t>& c : chunks) {
        if (!s.Write(c))
          return;
      }
      return;
    }
    if (e.chunks.empty()) {  // done, and everything has been written
      bool restarted = e.generation != generation;
      lock.unlock();
      if (restarted && !s.SeekTo(data_start))
        return;
      WriteFinalHeader(s, e, header_at, data_start);
      return;
    }
    std::vector<uint8_t> chunk = std::move(e.chunks.front());
    e.chunks.pop_front();
    e.queued -= chunk.size();
    s.total_queued -= chunk.size();
    unsigned chunk_generation = e.generation;
    s.cv.notify_all();
    lock.unlock();
    if (!started) {
      std::vector<uint8_t> placeholder(e.header_size, 0);
      if (!s.Write(placeholder))
        return;
      data_start = s.pos;
      generation = chunk_generation;
      started = true;
    }
    if (chunk_generation != generation) {  // the compressed data gave way to stored data
      if (!s.SeekTo(data_start))
        return;
      generation = chunk_generation;
    }
    if (!s.Write(chunk))
      return;
    lock.lock();
  }
}

void WriteFileEntry(State& s, Entry& e) {
  std::unique_lock<Mutex> lock(s.mutex);
  if (e.status == JobStatus::kPending && s.workers.empty()) {
    e.status = JobStatus::kRunning;
    s.next_claim = std::max(s.next_claim, e.index + 1);
    lock.unlock();
    CompressAtHead(s, e);
    return;
  }
  if (e.status == JobStatus::kFailed && e.result.error == kErrorPathTooLong) {
    lock.unlock();
    LeaveOutFile(s, e, kErrorPathTooLong);
    return;
  }
  lock.unlock();
  DrainAtHead(s, e);
}

void WriteDirectoryEntry(State& s, const Entry& e) {
  if (s.progress)
    s.progress->OnMemberStarted(e.member);
  std::vector<uint8_t> header = BuildLevel2Header(e.member, Method::kLhd, 0, 0);
  if (header.empty()) {
    s.LeaveOut(e, kErrorPathTooLong);
    return;
  }
  s.Write(header);
}

void WriteEntry(State& s, Entry& e) {
  switch (e.kind) {
    case Kind::kFile:
      WriteFileEntry(s, e);
      break;
    case Kind::kDirectory:
      WriteDirectoryEntry(s, e);
      break;
    case Kind::kRaw:
      WriteRawEntry(s, e);
      break;
  }
}

}  // namespace

struct ArchiveWriter::State : writer::WriterState {};

ArchiveWriter::ArchiveWriter(FILE* out, Method method, int threads, WriteProgress* progress,
                             bool read_ahead) {
  try {
    state_ = std::make_unique<State>();
  } catch (...) {
    return;  // every call then reports kErrorMemory
  }
  state_->out = out;
  state_->method = method;
  // A big file may use the encoder's own pool, as wide as the caller asked the writer to be.
  state_->encoder_threads = threads > 0 ? threads : 0;
  state_->progress = progress;
  state_->pos = state_->high = TellFile(out);
  StartWorkers(*state_, threads, read_ahead);
}

ArchiveWriter::~ArchiveWriter() {
  if (!state_)
    return;
  if (!state_->finished) {
    std::lock_guard<Mutex> lock(state_->mutex);
    state_->stop = true;  // abandoned: no end mark, just stop the workers
  }
  StopWorkers(*state_);
}

namespace {

// False when no more members are taken.
bool AddEntry(State& s, std::unique_ptr<Entry> e) {
  std::lock_guard<Mutex> lock(s.mutex);
  if (s.closing)
    return false;
  e->index = s.entries.size();
  s.entries.push_back(std::move(e));
  s.cv.notify_all();
  return true;
}

}  // namespace

void ArchiveWriter::AddFile(const NewMember& member, std::function<FILE*()> open, StoredCopy keep) {
  if (!state_)
    return;
  try {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::kFile;
    e->member = member;
    e->member.is_directory = false;
    e->open = std::move(open);
    e->from = keep.from;
    e->offset = keep.offset;
    e->length = keep.length;
    e->header_size = BuildLevel2Header(e->member, Method::kLh0, member.size, 0).size();
    if (e->header_size == 0) {
      e->status = JobStatus::kFailed;
      e->result.error = kErrorPathTooLong;
    }
    bool pending = e->status == JobStatus::kPending;
    if (AddEntry(*state_, std::move(e)) && pending)
      OnFileAdded(*state_, member);
  } catch (...) {
    state_->SetError(kErrorMemory, true);
  }
}

void ArchiveWriter::AddDirectory(const NewMember& member) {
  if (!state_)
    return;
  try {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::kDirectory;
    e->member = member;
    e->member.is_directory = true;
    AddEntry(*state_, std::move(e));
  } catch (...) {
    state_->SetError(kErrorMemory, true);
  }
}

void ArchiveWriter::AddRaw(FILE* from, uint64_t offset, uint64_t length) {
  if (!state_)
    return;
  try {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::kRaw;
    e->from = from;
    e->offset = offset;
    e->length = length;
    AddEntry(*state_, std::move(e));
  } catch (...) {
    state_->SetError(kErrorMemory, true);
  }
}

Result ArchiveWriter::Finish() {
  if (!state_)
    return kErrorMemory;
  State& s = *state_;
  if (s.finished)
    return s.error;
  {
    std::lock_guard<Mutex> lock(s.mutex);
    s.closing = true;
    s.writing = true;
    s.cv.notify_all();
  }
  try {
    for (size_t i = 0;; ++i) {
      Entry* e = nullptr;
      {
        std::lock_guard<Mutex> lock(s.mutex);
        if (s.stop || i >= s.entries.size())
          break;
        s.head = i;
        e = s.entries[i].get();
        s.cv.notify_all();  // a worker waiting with a full spool may now go on
      }
      if (s.progress && s.progress->Cancelled())
        break;
      WriteEntry(s, *e);
      std::lock_guard<Mutex> lock(s.mutex);
      if (s.stop)
        break;               // a worker may still hold the entry; it goes with the state
      s.entries[i].reset();  // written: its spool and callbacks are no longer needed
    }
  } catch (const std::bad_alloc&) {
    s.SetError(kErrorMemory, true);
  } catch (...) {
    s.SetError(kErrorWrite, true);
  }
  // Checked once more after the last member: a cancel during it may have cut it short.
  if (s.progress && s.progress->Cancelled())
    s.SetError(kErrorCancelled, true);
  StopWorkers(s);
  s.finished = true;
  if (s.stop)
    return s.error;
  const uint8_t end_mark = 0;
  if (s.Write(&end_mark, 1) && std::fflush(s.out) != 0) {
    s.disk_full = errno == ENOSPC;
    s.SetError(kErrorWrite, true);
  }
  // A member left out after part of it was written can leave bytes behind the end.
  if (!s.stop && s.high > s.pos && !TruncateFile(s.out, s.pos))
    s.SetError(kErrorWrite, true);
  return s.error;
}

bool ArchiveWriter::disk_full() const {
  return state_->disk_full;
}

const std::vector<std::string>& ArchiveWriter::skipped() const {
  static const std::vector<std::string> none;
  return state_ ? state_->skipped : none;
}

}  // namespace lzh
