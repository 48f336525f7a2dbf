// "a" and "u" write the planned archive into a temporary file beside the old one, read it back,
// and only then let it take the old one's place.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "archiver/codec/byte_stream.h"
#include "archiver/command/add_internal.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/decode_pool.h"
#include "archiver/command/temp_files.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

class ProgressBridge : public WriteProgress {
 public:
  ProgressBridge(CommandProgress& progress, FileSystem& fs) : progress_(progress), fs_(fs) {}
  void OnMemberStarted(const NewMember& member) override {
    std::string relative;
    if (!fs_.FromArchivePath(member.path, member.unicode_path, relative))
      relative = member.path;
    progress_.SetCurrent(relative);
  }
  void OnBytesDone(uint64_t bytes) override { progress_.done_bytes += bytes; }
  bool Cancelled() const override { return progress_.cancel.load(); }

 private:
  CommandProgress& progress_;
  FileSystem& fs_;
};

// Takes what is written and checks it against the bytes of another file from a given offset.
class CompareSink : public ByteSink {
 public:
  CompareSink(FILE* expected, uint64_t offset) : expected_(expected) {
    ok = SeekFile(expected_, offset);
  }
  bool Write(const uint8_t* data, size_t size) override {
    while (ok && size > 0) {
      size_t n = std::min(size, sizeof buffer_);
      if (std::fread(buffer_, 1, n, expected_) != n || std::memcmp(buffer_, data, n) != 0) {
        ok = false;
        break;
      }
      count += n;
      data += n;
      size -= n;
    }
    return ok;
  }
  bool ok = true;
  uint64_t count = 0;

 private:
  FILE* expected_;
  uint8_t buffer_[65536];
};

// Where an old member lies in the old archive, header and data.
StoredCopy CopyOf(FILE* old, const MemberHeader& m) {
  return StoredCopy{old, m.header_offset, m.header_size + m.compressed_size};
}

// Whether the old member's bytes are what the reader has at m, byte for byte.
bool SameAsOld(ArchiveReader& reader, const MemberHeader& m, FILE* old, const MemberHeader& was) {
  uint64_t length = was.header_size + was.compressed_size;
  if (m.header_size + m.compressed_size != length)
    return false;
  CompareSink sink(old, was.header_offset);
  return reader.CopyRaw(m, sink) == kOk && sink.ok && sink.count == length;
}

// Reads the new archive back: every member in the planned order, new ones decoded (CRC checked,
// on several threads), copied ones byte for byte equal to the old archive.
bool VerifyArchive(TempArchive& temp, const Plan& plan,
                   const std::unordered_set<std::string>& skipped, int threads) {
  if (!SeekFile(temp.file, 0))
    return false;
  ArchiveReader reader(temp.file);
  std::atomic<bool> broken{false};
  DecodePool pool(threads);  // declared after broken: its workers finish before broken goes
  for (const PlanEntry& e : plan.entries) {
    bool left_out = e.step != Step::kRaw && skipped.count(plan.found[e.index].member.path) != 0;
    if (left_out && e.keep < 0)
      continue;
    MemberHeader m;
    bool end = false;
    if (reader.Next(m, end) != kOk || end)
      return false;
    if (e.step == Step::kRaw || left_out) {
      size_t was = e.step == Step::kRaw ? e.index : static_cast<size_t>(e.keep);
      if (!SameAsOld(reader, m, temp.old_check, plan.old[was]))
        return false;
      continue;
    }
    const NewMember& want = plan.found[e.index].member;
    // Read back, the member must be exactly the one planned: letter case counts here.
    if (ArchivePathKey(m.path, m.unicode_path, false) !=
        ArchivePathKey(want.path, want.unicode_path, false)) {
      return false;
    }
    if (e.step == Step::kFolder) {
      if (!m.is_directory)
        return false;
      continue;
    }
    if (pool.Streams(m)) {
      NullSink sink;
      if (reader.Extract(m, sink) != kOk || sink.count != want.size)
        return false;
      continue;
    }
    auto packed = std::make_shared<PackedMember>();
    if (ReadPackedMember(reader, m, *packed) != kOk)
      return false;
    uint64_t size = want.size;
    pool.Submit(packed->raw.size(), [packed, size, &broken]() {
      NullSink sink;
      if (DecodePackedMember(*packed, sink) != kOk || sink.count != size)
        broken = true;
    });
  }
  pool.Wait();
  MemberHeader m;
  bool end = false;
  return !broken && reader.Next(m, end) == kOk && end;
}

// A file the writer left out: one that changed while it was read, or was gone by then, is told
// apart from one that could not be opened or read.
void ReportLeftOut(FileSystem& fs, const Candidate& c, std::string& output) {
  FileInfo now;
  Message why = Message::kUnreadableLeftOut;
  if (!fs.Stat(c.full, now))
    why = Message::kVanishedLeftOut;
  else if (now.size != c.info.size || now.mtime != c.info.mtime)
    why = Message::kChangedLeftOut;
  AppendMessage(output, why, c.full, kErrorWorkFile);
}

// A cancel that came before the new archive took the old one's place.
Result KeepOldArchive(std::string& output) {
  AppendMessage(output, Message::kCancelledKept, std::string());
  return kErrorCancelled;
}

// A write error on the new archive: a full disk is said as such.
Result WriteFailure(const std::string& archive, bool disk_full, std::string& output) {
  AppendMessage(output, disk_full ? Message::kDiskFull : Message::kArchiveWriteFailed, archive,
                kErrorWrite);
  return kErrorWrite;
}

// Opens the old archive twice (the source of the raw copies and of their check) and creates the
// temporary file that the new archive is written to.
[[nodiscard]] Result OpenTempArchive(FileSystem& fs, const std::string& archive, const Plan& plan,
                                     TempArchive& temp, std::string& output) {
  if (!plan.old.empty()) {
    temp.old = fs.Open(archive, "rb");
    temp.old_check = fs.Open(archive, "rb");
    if (temp.old == nullptr || temp.old_check == nullptr)
      return ArchiveOpenFailure(fs, archive, output);
  }
  temp.file = CreateTempFile(fs, archive, temp.path);
  if (temp.file == nullptr) {
    AppendMessage(output, Message::kTempFileNotMade, archive, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  temp.file_created = true;
  return kOk;
}

// Tells the watcher, when there is one, the bytes to come (the planned files' sizes); the bridge
// returned then reports the members and bytes as they are written.
std::unique_ptr<ProgressBridge> WatchWriting(CommandProgress* progress, FileSystem& fs,
                                             const Plan& plan) {
  if (progress == nullptr)
    return nullptr;
  uint64_t total = 0;
  for (const PlanEntry& e : plan.entries) {
    if (e.step == Step::kFile)
      total += plan.found[e.index].member.size;
  }
  progress->total_bytes = total;
  progress->done_bytes = 0;
  return std::make_unique<ProgressBridge>(*progress, fs);
}

// Hands the writer the planned members in order: old ones as they are stored, files to be opened
// when the writer comes to them (none once the user has cancelled).
void AddPlannedMembers(ArchiveWriter& writer, FileSystem& fs, const Plan& plan,
                       const TempArchive& temp, CommandProgress* progress) {
  for (const PlanEntry& e : plan.entries) {
    if (e.step == Step::kRaw) {
      const MemberHeader& m = plan.old[e.index];
      writer.AddRaw(temp.old, m.header_offset, m.header_size + m.compressed_size);
    } else if (e.step == Step::kFolder) {
      writer.AddDirectory(plan.found[e.index].member);
    } else {
      std::string full = plan.found[e.index].full;
      StoredCopy keep;
      if (e.keep >= 0)
        keep = CopyOf(temp.old, plan.old[static_cast<size_t>(e.keep)]);
      writer.AddFile(
          plan.found[e.index].member,
          [&fs, full, progress]() -> FILE* {
            if (Cancelled(progress))
              return nullptr;
            return fs.Open(full, "rb");
          },
          keep);
    }
  }
}

// Tells each file the writer left out and takes it off the count.
void CountLeftOut(FileSystem& fs, const Plan& plan, const std::unordered_set<std::string>& skipped,
                  WriteCount& count, std::string& output) {
  for (const PlanEntry& e : plan.entries) {
    if (e.step != Step::kRaw && skipped.count(plan.found[e.index].member.path) != 0) {
      ReportLeftOut(fs, plan.found[e.index], output);
      --count.stored;
      if (e.keep < 0)
        --count.members;
    }
  }
}

// Writes the planned members into the temporary archive and reads it back. The archive may take
// the old one's place when this returns kOk, or kErrorWorkFile (files left out, told in output)
// with count.stored above 0.
[[nodiscard]] Result WriteAndVerify(const ParsedCommand& cmd, FileSystem& fs,
                                    const CommandOptions& options, const Plan& plan,
                                    TempArchive& temp, WriteCount& count, std::string& output) {
  CommandProgress* progress = options.progress;
  std::unique_ptr<ProgressBridge> bridge = WatchWriting(progress, fs, plan);
  ArchiveWriter writer(temp.file, cmd.method, options.threads, bridge.get(), options.read_ahead);
  AddPlannedMembers(writer, fs, plan, temp, progress);
  Result code = writer.Finish();
  if (code == kErrorCancelled || Cancelled(progress))
    return KeepOldArchive(output);
  std::unordered_set<std::string> skipped(writer.skipped().begin(), writer.skipped().end());
  if (code == kErrorWorkFile) {
    CountLeftOut(fs, plan, skipped, count, output);
  } else if (code == kErrorWrite) {
    return WriteFailure(cmd.archive, writer.disk_full(), output);
  } else if (code != kOk) {
    AppendError(output, temp.path, code);
    return code;
  }
  if (count.stored == 0) {
    // Every file was left out: an archive would hold nothing new, or nothing at all.
    AppendMessage(
        output,
        plan.archive_exists ? Message::kNothingAddedUnchanged : Message::kNothingAddedNoArchive,
        std::string());
    return code;
  }
  if (!VerifyArchive(temp, plan, skipped, options.threads)) {
    AppendMessage(output, Message::kReadBackFailed, cmd.archive);
    return kErrorWrite;
  }
  return code;
}

}  // namespace

Result WriteArchive(const ParsedCommand& cmd, FileSystem& fs, const CommandOptions& options,
                    const Plan& plan, WriteCount& count, std::string& output) {
  count.stored = plan.written;
  count.members = plan.entries.size();
  TempArchive temp{fs, std::string(), nullptr, nullptr, nullptr, false, false};
  Result code = OpenTempArchive(fs, cmd.archive, plan, temp, output);
  if (code != kOk)
    return code;
  code = WriteAndVerify(cmd, fs, options, plan, temp, count, output);
  if ((code != kOk && code != kErrorWorkFile) || count.stored == 0)
    return code;
  CommandProgress* progress = options.progress;
  if (Cancelled(progress))  // during the read-back: still time to keep the old archive
    return KeepOldArchive(output);
  errno = 0;
  bool flushed = fs.Flush(temp.file);
  bool disk_full = errno == ENOSPC;
  temp.CloseOld();
  if (!flushed)
    return WriteFailure(cmd.archive, disk_full, output);
  if (Cancelled(progress))  // flushing a big archive can take seconds: still time
    return KeepOldArchive(output);
  // Moved while still open, so that the hold on it lasts until it has its place.
  Result placed = PlaceArchive(fs, cmd.archive, plan, temp, output);
  return placed != kOk ? placed : code;
}

}  // namespace lzh
