#pragma once
// Compressing one file member for the archive writer: read, CRC, encode, and fall back to -lh0-
// when the encoded data would not be smaller. Where the bytes go is up to the JobOutput.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "archiver/codec/lh_codec.h"
#include "archiver/codec/method.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"

namespace lzh {

constexpr size_t kJobChunk = 64 * 1024;
// Smaller files are stored: they never shrink, and libarchive refuses encoded streams under 8
// bytes.
constexpr uint64_t kStoreBelow = 16;

// kFailed: the file is left out (or memory ran out); kStopped: the whole write stops (a fatal
// error elsewhere, or the caller cancelled), so nothing of the member counts.
enum class JobStatus { kPending, kRunning, kDone, kFailed, kStopped };

// A job that will not run again: its result is final.
inline bool Ended(JobStatus s) {
  return s == JobStatus::kDone || s == JobStatus::kFailed || s == JobStatus::kStopped;
}

struct JobResult {
  JobStatus status = JobStatus::kFailed;
  Method method = Method::kLh0;
  uint64_t compressed = 0;
  uint16_t crc = 0;
  Result error = kOk;  // when failed: kErrorWorkFile (left out) or kErrorMemory
};

class JobOutput {
 public:
  virtual ~JobOutput() = default;
  // Each returns false when the whole write has to stop (the archive cannot be written).
  virtual bool Write(const uint8_t* data, size_t size) = 0;
  virtual bool Flush() = 0;
  // Throws away everything written for this member; the stored data follows.
  virtual bool Restart() = 0;
};

// Files up to this size are read whole before their job runs, by the writer's reader threads;
// bigger ones are streamed by the job itself.
constexpr uint64_t kReadAheadFile = 1 << 20;

// A small file read whole before its job runs, on another thread than the job's: opened false
// when it could not be opened, failed when reading it failed. bytes holds what was read, at most
// one byte more than the member's size, so that a file that grew is still told apart.
struct FileBytes {
  bool opened = false;
  bool failed = false;
  std::vector<uint8_t> bytes;
};

// Opens the file with open, reads it into into and closes it. Never throws: false when memory ran
// out or open threw, and the job is then left to open the file itself.
bool ReadWholeFile(const std::function<FILE*()>& open, uint64_t size, FileBytes& into);

struct JobContext {
  const NewMember* member = nullptr;
  const std::function<FILE*()>* open = nullptr;
  const FileBytes* read = nullptr;  // when set, the job reads these bytes and never calls open
  Method method = Method::kLh5;
  int encoder_threads = 0;  // for LhEncoder: 0 lets it choose, 1 keeps it on its thread
  WriteProgress* progress = nullptr;
  std::function<bool()> stopped;
  // The calling thread's encoder, kept from one member to the next (made on first use); null:
  // one for this member alone.
  std::unique_ptr<LhEncoder>* encoder = nullptr;
};

// Never throws.
JobResult RunFileJob(const JobContext& job, JobOutput& out);

}  // namespace lzh
