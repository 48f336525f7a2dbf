#include "archiver/format/writer_job.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "archiver/codec/crc16.h"
#include "archiver/codec/lh_codec.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

// Encoded streams this short are refused by libarchive; they are stored instead.
constexpr uint64_t kMinEncoded = 8;

enum class Pass { kDone, kNotSmaller, kSourceFailed, kStopped };

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Hands the encoder's output on and refuses it once it reaches the original size, so that a
// member that does not shrink stops early and is stored instead.
class LimitSink : public ByteSink {
 public:
  LimitSink(JobOutput& out, uint64_t limit) : out_(out), limit_(limit) {}
  bool Write(const uint8_t* data, size_t size) override {
    if (count_ + size >= limit_) {
      too_big_ = true;
      return false;
    }
    if (!out_.Write(data, size)) {
      stopped_ = true;
      return false;
    }
    count_ += size;
    return true;
  }
  Pass Refused() const {
    if (too_big_)
      return Pass::kNotSmaller;
    return stopped_ ? Pass::kStopped : Pass::kSourceFailed;
  }
  uint64_t count() const { return count_; }

 private:
  JobOutput& out_;
  uint64_t limit_;
  uint64_t count_ = 0;
  bool too_big_ = false, stopped_ = false;
};

// Reports each original byte once, even when a member is read a second time to be stored.
class Reporter {
 public:
  explicit Reporter(WriteProgress* progress) : progress_(progress) {}
  void Reached(uint64_t position) {
    if (!progress_ || position <= reported_)
      return;
    progress_->OnBytesDone(position - reported_);
    reported_ = position;
  }

 private:
  WriteProgress* progress_;
  uint64_t reported_ = 0;
};

FILE* OpenSource(const JobContext& job) {
  if (!job.open || !*job.open)
    return nullptr;
  return (*job.open)();
}

// The member's data: the bytes read ahead, or its file, opened once for both passes (under Wine
// every open and close is a call into its server, which all threads share).
class Source {
 public:
  explicit Source(const JobContext& job) : job_(job) {}
  // Back at the start; false when the file cannot be opened. A stream that cannot seek is opened
  // once more.
  bool Rewind() {
    at_ = 0;
    if (job_.read != nullptr)
      return job_.read->opened;
    if (file_ && std::fseek(file_.get(), 0, SEEK_SET) == 0) {
      std::clearerr(file_.get());
      return true;
    }
    file_.reset();
    file_.reset(OpenSource(job_));
    return file_ != nullptr;
  }
  // Up to size bytes; 0 at the end and after an error.
  size_t Read(uint8_t* to, size_t size) {
    if (job_.read == nullptr)
      return std::fread(to, 1, size, file_.get());
    const std::vector<uint8_t>& bytes = job_.read->bytes;
    size_t n = std::min(size, bytes.size() - at_);
    std::copy_n(bytes.data() + at_, n, to);
    at_ += n;
    return n;
  }
  bool Failed() const {
    return job_.read != nullptr ? job_.read->failed : std::ferror(file_.get()) != 0;
  }

 private:
  const JobContext& job_;
  FilePtr file_;
  size_t at_ = 0;
};

// Reads the whole source through consume, computing the CRC. The file must have exactly the size
// it was added with: one that changed meanwhile is left out rather than stored inconsistently.
template <typename Consume>
Pass ReadAll(const JobContext& job, Source& source, Reporter& reporter, uint16_t& crc,
             Consume consume) {
  if (job.stopped && job.stopped())
    return Pass::kStopped;  // not even opened: the write is over
  if (!source.Rewind())
    return Pass::kSourceFailed;
  std::vector<uint8_t> buffer(kJobChunk);
  const uint64_t expected = job.member->size;
  uint64_t total = 0;
  crc = 0;
  for (;;) {
    if (job.stopped && job.stopped())
      return Pass::kStopped;
    size_t n = source.Read(buffer.data(), buffer.size());
    if (n == 0)
      break;
    total += n;
    if (total > expected)
      return Pass::kSourceFailed;
    crc = UpdateCrc16(crc, buffer.data(), n);
    reporter.Reached(total);
    Pass p = consume(buffer.data(), n);
    if (p != Pass::kDone)
      return p;
  }
  if (source.Failed() || total != expected)
    return Pass::kSourceFailed;
  return Pass::kDone;
}

// The thread's kept encoder, ready for a new stream, or one made for this member alone.
LhEncoder& EncoderFor(const JobContext& job, std::unique_ptr<LhEncoder>& own) {
  std::unique_ptr<LhEncoder>& slot = job.encoder != nullptr ? *job.encoder : own;
  if (slot) {
    slot->Reset();
  } else {
    slot = std::make_unique<LhEncoder>(job.method, job.encoder_threads);
  }
  return *slot;
}

Pass Encode(const JobContext& job, Source& source, JobOutput& out, Reporter& reporter,
            JobResult& r) {
  std::unique_ptr<LhEncoder> own;
  LhEncoder& encoder = EncoderFor(job, own);
  LimitSink sink(out, job.member->size);
  Pass p = ReadAll(job, source, reporter, r.crc, [&](const uint8_t* data, size_t size) {
    return encoder.Write(data, size, sink) ? Pass::kDone : sink.Refused();
  });
  if (p != Pass::kDone)
    return p;
  if (!encoder.Finish(sink))
    return sink.Refused();
  if (sink.count() < kMinEncoded)
    return Pass::kNotSmaller;
  if (!out.Flush())
    return Pass::kStopped;
  r.compressed = sink.count();
  return Pass::kDone;
}

Pass Store(const JobContext& job, Source& source, JobOutput& out, Reporter& reporter,
           JobResult& r) {
  Pass p = ReadAll(job, source, reporter, r.crc, [&](const uint8_t* data, size_t size) {
    return out.Write(data, size) ? Pass::kDone : Pass::kStopped;
  });
  if (p == Pass::kDone && !out.Flush())
    p = Pass::kStopped;
  r.compressed = job.member->size;
  return p;
}

bool Encodes(Method m) {
  return m == Method::kLh5 || m == Method::kLh6 || m == Method::kLh7;
}

JobResult Run(const JobContext& job, JobOutput& out) {
  JobResult r;
  if (job.progress)
    job.progress->OnMemberStarted(*job.member);
  Reporter reporter(job.progress);
  Source source(job);
  Pass p = Pass::kNotSmaller;
  if (Encodes(job.method) && job.member->size >= kStoreBelow) {
    p = Encode(job, source, out, reporter, r);
    r.method = job.method;
    if (p == Pass::kNotSmaller && !out.Restart())
      p = Pass::kStopped;
  }
  if (p == Pass::kNotSmaller) {
    r.method = Method::kLh0;
    p = Store(job, source, out, reporter, r);
  }
  switch (p) {
    case Pass::kDone:
      r.status = JobStatus::kDone;
      break;
    case Pass::kSourceFailed:
      r.status = JobStatus::kFailed;
      r.error = kErrorWorkFile;
      break;
    case Pass::kNotSmaller:  // cannot stay so after Store
    case Pass::kStopped:
      r.status = JobStatus::kStopped;
      break;
  }
  return r;
}

}  // namespace

bool ReadWholeFile(const std::function<FILE*()>& open, uint64_t size, FileBytes& into) {
  try {
    FilePtr file(open ? open() : nullptr);
    into.opened = file != nullptr;
    if (!file)
      return true;
    into.bytes.resize(static_cast<size_t>(size) + 1);
    size_t n = std::fread(into.bytes.data(), 1, into.bytes.size(), file.get());
    into.failed = std::ferror(file.get()) != 0;
    into.bytes.resize(n);
    return true;
  } catch (...) {
    into = FileBytes();
    return false;
  }
}

JobResult RunFileJob(const JobContext& job, JobOutput& out) {
  try {
    return Run(job, out);
  } catch (const std::bad_alloc&) {
    JobResult r;
    r.status = JobStatus::kFailed;
    r.error = kErrorMemory;
    return r;
  } catch (...) {
    JobResult r;  // a callback of the caller threw: treat the file as unreadable
    r.status = JobStatus::kFailed;
    r.error = kErrorWorkFile;
    return r;
  }
}

}  // namespace lzh
