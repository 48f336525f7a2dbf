#pragma once
// The state the archive writer's threads share, and its thread protocol (see WriterState::mutex).
// Only archive_writer.cpp (the head writer, on the thread in Finish) and writer_spool.cpp (the
// worker threads and their spools) use it.
//
// A file member is claimed by one worker, which compresses it into its Entry's spool of chunks;
// the writing thread walks the entries in order and drains the spool of the one at the head into
// the archive. Without workers (one thread) the writing thread compresses at the head itself.
// Reader threads, when asked for, read small files whole ahead of the workers
// (writer_read_ahead.cpp), so that a worker waiting for a slow open does not leave its core idle.

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archiver/codec/lh_codec.h"
#include "archiver/codec/thread_sync.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/file_offset.h"
#include "archiver/format/result.h"
#include "archiver/format/writer_job.h"

namespace lzh::writer {

enum class Kind { kFile, kDirectory, kRaw };

// Where a file member's bytes come from: kOwn, the worker opens the file itself.
enum class ReadAhead { kNone, kReading, kRead, kOwn };

struct Entry {
  Kind kind = Kind::kFile;
  size_t index = 0;
  NewMember member;
  std::function<FILE*()> open;
  FILE* from = nullptr;  // kRaw: the bytes to copy; kFile: its stored copy, if it has one
  uint64_t offset = 0, length = 0;
  size_t header_size = 0;  // of the final header, known in advance

  // File members; guarded by WriterState::mutex.
  JobStatus status = JobStatus::kPending;
  std::deque<std::vector<uint8_t>> chunks;
  size_t queued = 0;
  unsigned generation = 0;  // bumped when the spooled data is thrown away for -lh0-
  JobResult result;
  ReadAhead ahead = ReadAhead::kNone;
  uint64_t reserved = 0;  // of WriterState::read_ahead_bytes, while bytes are held for the worker
  FileBytes bytes;        // when kRead
};

// Everything the writer shares between its threads.
struct WriterState {
  FILE* out = nullptr;
  bool disk_full = false;  // a write failed for want of space (the writing thread's errno)
  Method method = Method::kLh5;
  int encoder_threads = 0;
  WriteProgress* progress = nullptr;

  // The thread protocol. mutex guards the fields from entries to error below, and the file
  // members' fields of every Entry (status, chunks, queued, generation, result, and ahead,
  // reserved and bytes): that is all the worker, reader and writing threads share. cv is notified
  // on every change of them (a chunk spooled or taken, a job ended, the head moved on, closing or
  // stop set), and every waiter waits on it for its own condition.
  Mutex mutex;
  CondVar cv;
  std::vector<std::unique_ptr<Entry>> entries;
  size_t next_claim = 0;  // entries before it are taken or are no files
  size_t next_read = 0;   // entries before it are read ahead, taken, or are no files to read
  uint64_t read_ahead_bytes = 0;  // held or being read for files that no worker has finished
  size_t head = 0;                // the entry the writer is at
  bool writing = false;           // Finish runs, so head means something
  bool closing = false;           // no more members will come
  bool stop = false;              // a fatal error: everybody stops
  size_t total_queued = 0;        // in all the spools, the head's included
  Result error = kOk;
  std::vector<std::thread> workers;  // started and joined by the caller's thread alone
  std::vector<std::thread> readers;  // as well
  size_t readers_wanted = 0;         // none unless asked for, and only beside workers
  size_t small_files = 0;            // added, of a size to be read ahead

  // Used only by the writing thread.
  uint64_t pos = 0;   // where the next byte of the archive goes
  uint64_t high = 0;  // the furthest byte ever written, for the final truncation
  std::vector<std::string> skipped;
  bool finished = false;
  std::unique_ptr<LhEncoder> head_encoder;  // for the members it compresses itself

  // Records an error; a later fatal error replaces a left-out file, nothing replaces a fatal one.
  void SetError(Result code, bool fatal) {
    std::lock_guard<Mutex> lock(mutex);
    if (error == kOk || (fatal && error == kErrorWorkFile))
      error = code;
    if (fatal) {
      stop = true;
      cv.notify_all();
    }
  }
  // True once the write has to end: a fatal error, or the caller cancelled (which the writing
  // thread turns into kErrorCancelled in Finish).
  bool Stopped() {
    if (progress && progress->Cancelled())
      return true;
    std::lock_guard<Mutex> lock(mutex);
    return stop;
  }

  bool Write(const uint8_t* data, size_t size) {
    if (size == 0)
      return true;
    if (std::fwrite(data, 1, size, out) != size) {
      disk_full = errno == ENOSPC;
      SetError(kErrorWrite, true);
      return false;
    }
    pos += size;
    high = std::max(high, pos);
    return true;
  }
  bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
  bool SeekTo(uint64_t at) {
    if (!SeekFile(out, at)) {
      SetError(kErrorWrite, true);
      return false;
    }
    pos = at;
    return true;
  }
  void LeaveOut(const Entry& e, Result code) {
    skipped.push_back(e.member.path);
    SetError(code, false);
  }
};

using State = WriterState;

inline JobContext ContextFor(State& s, const Entry& e, std::unique_ptr<LhEncoder>* encoder) {
  JobContext c;
  c.member = &e.member;
  c.open = &e.open;
  c.method = s.method;
  c.encoder_threads = s.encoder_threads;
  c.progress = s.progress;
  c.stopped = [&s] { return s.Stopped(); };
  c.encoder = encoder;
  return c;
}

// The worker threads (writer_spool.cpp). StartWorkers starts none for one thread, and as many as
// it can otherwise, and plans their readers with read_ahead; StopWorkers lets them finish what
// they hold and joins them and the readers.
void StartWorkers(State& s, int threads, bool read_ahead);
void StopWorkers(State& s);

// The reader threads (writer_read_ahead.cpp), only beside workers: PlanReaders says how many,
// and OnFileAdded (on the caller's thread, for each file added to be compressed) starts them as
// the files come. A worker that claims a file calls TakeReadAhead and, when the job has ended,
// ReleaseReadAhead.
void PlanReaders(State& s, int threads);
void OnFileAdded(State& s, const NewMember& member);
// With the lock held: the bytes read ahead for e, waiting for a reader still at it; null when the
// worker is to open the file itself.
const FileBytes* TakeReadAhead(State& s, Entry& e, std::unique_lock<Mutex>& lock);
void ReleaseReadAhead(State& s, Entry& e);

}  // namespace lzh::writer
