// The reader threads of the archive writer: they read small files whole, in the order of the
// members, ahead of the workers that compress them.
//
// Under Wine every open, first read and close of a file is a call into its server, and the first
// read and the close also wait for one lock per process: a worker that opened its own files spent
// more time waiting there than compressing, and its core stood idle meanwhile. The readers do the
// waiting instead, while the workers compress what was read before. What they hold is bounded by
// kReadAheadBudget, so memory stays flat whatever the size of the input; bigger files are opened
// by their worker, which streams them.

#include <algorithm>

#include "archiver/codec/thread_count.h"
#include "archiver/format/writer_state.h"

namespace lzh::writer {
namespace {

constexpr uint64_t kReadAheadBudget = 16 << 20;  // read ahead and not yet compressed, in all

bool SmallEnough(const NewMember& member) {
  return member.size <= kReadAheadFile;
}

bool ToReadAhead(const Entry* e) {
  return e != nullptr && e->kind == Kind::kFile && e->status == JobStatus::kPending &&
         e->ahead == ReadAhead::kNone && SmallEnough(e->member);
}

// The next file to read ahead, marked as being read; null when there is none yet, or no room.
Entry* ClaimReadLocked(State& s) {
  s.next_read = std::max(s.next_read, s.next_claim);
  while (!s.stop && s.next_read < s.entries.size()) {
    Entry* e = s.entries[s.next_read].get();
    if (!ToReadAhead(e)) {
      ++s.next_read;
      continue;
    }
    // Always room for one: a file the budget cannot hold is still read.
    if (s.read_ahead_bytes != 0 && s.read_ahead_bytes + e->member.size > kReadAheadBudget)
      return nullptr;
    ++s.next_read;
    e->ahead = ReadAhead::kReading;
    e->reserved = e->member.size;
    s.read_ahead_bytes += e->reserved;
    return e;
  }
  return nullptr;
}

void ReaderLoop(State& s) noexcept {
  std::unique_lock<Mutex> lock(s.mutex);
  for (;;) {
    Entry* e = ClaimReadLocked(s);
    if (!e) {
      if (s.stop || (s.closing && s.next_read >= s.entries.size()))
        return;
      s.cv.wait(lock);
      continue;
    }
    lock.unlock();
    FileBytes bytes;
    bool read = !s.Stopped() && ReadWholeFile(e->open, e->member.size, bytes);
    lock.lock();
    e->bytes = std::move(bytes);
    e->ahead = read ? ReadAhead::kRead : ReadAhead::kOwn;
    s.cv.notify_all();
  }
}

}  // namespace

// Readers mostly wait for the file system: more than four only queue for the same disk (under
// Wine for its one server), and there every thread that has called it leaves its Unix side a
// malloc arena of its own, which stays in the process after the command.
constexpr int kMostReaders = 4;

void PlanReaders(State& s, int threads) {
  // Half as many as workers: under Wine, with more the readers only wait longer for each other at
  // its server's lock, and with fewer the workers wait for them.
  s.readers_wanted = static_cast<size_t>(std::min((ThreadCount(threads) + 1) / 2, kMostReaders));
}

void OnFileAdded(State& s, const NewMember& member) {
  if (!SmallEnough(member))
    return;
  // One reader more for each file up to the number wanted: a short command, a single small file
  // for one, does not pay for threads it has no use for (under Wine each start is a server call).
  ++s.small_files;
  if (s.readers.size() >= s.readers_wanted || s.readers.size() >= s.small_files)
    return;
  try {
    s.readers.emplace_back(ReaderLoop, std::ref(s));
  } catch (...) {
    s.readers_wanted = s.readers.size();  // no more threads: the workers open what is left
  }
}

const FileBytes* TakeReadAhead(State& s, Entry& e, std::unique_lock<Mutex>& lock) {
  if (e.ahead == ReadAhead::kNone)
    e.ahead = ReadAhead::kOwn;
  s.cv.wait(lock, [&] { return s.stop || e.ahead != ReadAhead::kReading; });
  return e.ahead == ReadAhead::kRead ? &e.bytes : nullptr;
}

void ReleaseReadAhead(State& s, Entry& e) {
  s.read_ahead_bytes -= e.reserved;
  e.reserved = 0;
  e.bytes = FileBytes();
}

}  // namespace lzh::writer
