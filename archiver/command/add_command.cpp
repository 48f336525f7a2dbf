// "a" and "u": collect the matching files, decide member by member what changes, write the new
// archive beside the old one, verify it, and only then put it in the old one's place.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "archiver/codec/byte_stream.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/decode_pool.h"
#include "archiver/command/temp_files.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

struct Candidate {
  std::string full;  // path in the file system
  FileInfo info;
  NewMember member;
};

// What keeps a file out of the archive: the archive itself, the -jx paths. The archiver's own
// work files (temporary files, locks) are left out by their names.
struct Exclusions {
  std::unordered_set<std::string> keys;
  std::vector<FileInfo> identities;  // of the archive, when it exists

  bool Excludes(FileSystem& fs, const Candidate& c) const {
    for (const FileInfo& id : identities) {
      if (id.file_id != 0 && id.device == c.info.device && id.file_id == c.info.file_id) {
        return true;
      }
    }
    return keys.count(NativePathKey(fs, c.full)) != 0;
  }
};

// One folder's items, sorted by name; listed false when the folder could not be listed.
struct Listing {
  bool listed = false;
  std::vector<FolderItem> items;
};

// The listings of a folder and, with recurse, of every folder below it, by path relative to the
// base. The folders of one depth are listed on several threads: every listing waits for the
// system (under Wine for its server), and one after the other they took most of the time before
// the first file was packed.
std::unordered_map<std::string, Listing> ListTree(FileSystem& fs, const std::string& base,
                                                  const std::string& start, bool recurse,
                                                  int threads) {
  std::unordered_map<std::string, Listing> tree;
  DecodePool pool(threads);
  std::vector<std::string> depth{start};
  while (!depth.empty()) {
    std::vector<Listing> listed(depth.size());
    for (size_t i = 0; i < depth.size(); ++i) {
      pool.Submit(0, [&fs, &base, &depth, &listed, i]() {
        const std::string& relative = depth[i];
        Listing& l = listed[i];
        l.listed = fs.ListFolder(relative.empty() ? base : JoinPath(fs, base, relative), l.items);
        std::sort(l.items.begin(), l.items.end(),
                  [](const FolderItem& x, const FolderItem& y) { return x.name < y.name; });
      });
    }
    pool.Wait();
    std::vector<std::string> deeper;
    for (size_t i = 0; i < depth.size(); ++i) {
      for (const FolderItem& item : listed[i].items) {
        if (recurse && item.info.is_directory)
          deeper.push_back(depth[i].empty() ? item.name : JoinPath(fs, depth[i], item.name));
      }
      tree[depth[i]] = std::move(listed[i]);
    }
    depth = std::move(deeper);
  }
  return tree;
}

struct Walk {
  FileSystem& fs;
  const ParsedCommand& cmd;
  const Exclusions& exclusions;
  const std::unordered_map<std::string, Listing>& tree;
  std::vector<Candidate>& found;
  std::string& output;
  Result code = kOk;
};

void Collect(Walk& walk, const std::string& relative) {
  FileSystem& fs = walk.fs;
  std::string folder = relative.empty() ? walk.cmd.base : JoinPath(fs, walk.cmd.base, relative);
  auto listing = walk.tree.find(relative);
  if (listing == walk.tree.end() || !listing->second.listed) {
    AppendMessage(walk.output, Message::kFolderUnreadable, folder, kErrorWorkFile);
    walk.code = kErrorWorkFile;
    return;
  }
  for (const FolderItem& item : listing->second.items) {
    if (!item.info.is_directory && IsWorkFileName(item.name))
      continue;
    Candidate c;
    std::string child = relative.empty() ? item.name : JoinPath(fs, relative, item.name);
    c.full = JoinPath(fs, walk.cmd.base, child);
    c.info = item.info;
    if (MatchesPattern(walk.cmd.pattern, item.name) && !walk.exclusions.Excludes(fs, c)) {
      fs.ToArchivePath(child, c.member.path, c.member.unicode_path);
      c.member.is_directory = item.info.is_directory;
      c.member.attributes = item.info.attributes;
      c.member.size = item.info.is_directory ? 0 : item.info.size;
      c.member.mtime = item.info.mtime;
      c.member.creation_filetime = item.info.creation_filetime;
      c.member.write_filetime = item.info.write_filetime;
      c.member.access_filetime = item.info.access_filetime;
      walk.found.push_back(c);
    }
    if (item.info.is_directory && walk.cmd.recursive)
      Collect(walk, child);
  }
}

// The members of the archive as it is now; none when it does not exist yet.
[[nodiscard]] Result ReadOldMembers(FileSystem& fs, const std::string& archive,
                                    std::vector<MemberHeader>& members, std::string& output) {
  FileInfo info;
  if (!fs.Stat(archive, info))
    return kOk;
  if (info.is_directory) {
    AppendMessage(output, Message::kArchiveIsFolder, archive, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  FILE* file = fs.Open(archive, "rb");
  if (file == nullptr)
    return ArchiveOpenFailure(fs, archive, output);
  ArchiveReader reader(file);
  Result code = ForEachMember(reader, [&](const MemberHeader& m) {
    members.push_back(m);
    return true;
  });
  std::fclose(file);
  if (code != kOk)
    AppendMessage(output, Message::kArchiveDamaged, archive, code);
  return code;
}

// The files and folders below cmd.base that match the pattern, less the archive itself and the
// -jx paths. Returns kOk, or kErrorWorkFile when a folder could not be listed (told in output).
[[nodiscard]] Result CollectCandidates(const ParsedCommand& cmd, FileSystem& fs, int threads,
                                       std::vector<Candidate>& found, std::string& output) {
  Exclusions exclusions;
  exclusions.keys.insert(NativePathKey(fs, cmd.archive));
  FileInfo archive_info;
  if (fs.Stat(cmd.archive, archive_info))
    exclusions.identities.push_back(archive_info);
  for (const std::string& path : cmd.exclusions)
    exclusions.keys.insert(NativePathKey(fs, path));

  // A pattern with a folder ("sub\*.txt") starts in that folder; a folder that is not there
  // matches nothing.
  FileInfo start;
  if (cmd.pattern_folder.empty() ||
      (fs.Stat(JoinPath(fs, cmd.base, cmd.pattern_folder), start) && start.is_directory)) {
    std::unordered_map<std::string, Listing> tree =
        ListTree(fs, cmd.base, cmd.pattern_folder, cmd.recursive, threads);
    Walk walk{fs, cmd, exclusions, tree, found, output, kOk};
    Collect(walk, cmd.pattern_folder);
    return walk.code;
  }
  return kOk;
}

enum class Step { kRaw, kFile, kFolder };

struct PlanEntry {
  Step step;
  size_t index;    // into the old members (kRaw) or the candidates
  long keep = -1;  // kFile: the old member it replaces, kept when the file cannot be read
};

struct TempArchive {
  FileSystem& fs;
  std::string path;
  FILE* file = nullptr;
  FILE* old = nullptr;        // the old archive, source of the raw copies
  FILE* old_check = nullptr;  // a second handle on it, for the verification
  bool committed = false;
  bool file_created = false;
  ~TempArchive() {
    Close();
    if (!committed && file_created)
      fs.Remove(path);
  }
  void Close() {
    if (file != nullptr)
      std::fclose(file);
    file = nullptr;
    CloseOld();
  }
  void CloseOld() {
    if (old != nullptr)
      std::fclose(old);
    if (old_check != nullptr)
      std::fclose(old_check);
    old = old_check = nullptr;
  }
};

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

struct Plan {
  bool archive_exists = false;
  FileInfo read_identity;  // of the archive as it was read, when it exists
  std::vector<MemberHeader> old;
  std::vector<Candidate> found;
  std::vector<PlanEntry> entries;
  size_t written = 0;  // file and folder entries new in this run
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

// Whether two looks at a name found the same file, unchanged.
bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.is_link == b.is_link && a.is_directory == b.is_directory && a.size == b.size &&
         a.mtime == b.mtime && a.write_filetime == b.write_filetime && a.device == b.device &&
         a.file_id == b.file_id;
}

// Another writer got to the archive first: its archive stays, and this run's work is kept beside
// it under a name of its own ("job.lzh" -> "job (conflict 1).lzh"), for the user to look at.
Result KeepAside(FileSystem& fs, const std::string& archive, TempArchive& temp,
                 std::string& output) {
  size_t cut = archive.size();
  while (cut > 0 && !fs.IsSeparator(archive[cut - 1]) && archive[cut - 1] != '.')
    --cut;
  bool dot = cut > 0 && archive[cut - 1] == '.';
  std::string stem = dot ? archive.substr(0, cut - 1) : archive;
  std::string extension = dot ? archive.substr(cut - 1) : std::string();
  for (int n = 1; n <= 99; ++n) {
    std::string aside = stem + " (conflict " + std::to_string(n) + ")" + extension;
    FileInfo taken;
    if (!fs.Identify(aside, taken) && fs.PlaceNew(temp.path, aside)) {
      temp.committed = true;
      AppendMessage(output, Message::kWriterConflictKept, archive, aside, kErrorArchiveOpen);
      return kErrorArchiveOpen;
    }
  }
  AppendMessage(output, Message::kWriterConflictLost, archive, kErrorArchiveOpen);
  return kErrorArchiveOpen;
}

// Puts the new archive in the old one's place, only while the name still holds the file this run
// read (or still nothing): a writer that this run's lock could not see (another computer on a
// shared folder, a program without the lock) is never overwritten. What is left between the look
// and the move is the system's one call.
Result PlaceArchive(FileSystem& fs, const std::string& archive, const Plan& plan, TempArchive& temp,
                    std::string& output) {
  FileInfo now;
  bool exists = fs.Identify(archive, now);
  bool unchanged = plan.archive_exists ? exists && SameFile(now, plan.read_identity) : !exists;
  if (unchanged &&
      (plan.archive_exists ? fs.Replace(temp.path, archive) : fs.PlaceNew(temp.path, archive))) {
    temp.committed = true;
    return kOk;
  }
  exists = fs.Identify(archive, now);
  unchanged = plan.archive_exists ? exists && SameFile(now, plan.read_identity) : !exists;
  if (!unchanged)
    return KeepAside(fs, archive, temp, output);
  if (fs.HeldByAnother(archive))
    return ArchiveOpenFailure(fs, archive, output);
  AppendMessage(output, Message::kArchiveNotReplaced, archive, kErrorWrite);
  return kErrorWrite;
}

// What a written archive holds: the files and folders new in it, and all its members.
struct WriteCount {
  size_t stored = 0, members = 0;
};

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

// Writes the planned archive and puts it in the old one's place; the left-out files are not
// counted as stored, and those without a copy to keep not as members.
[[nodiscard]] Result WriteArchive(const ParsedCommand& cmd, FileSystem& fs,
                                  const CommandOptions& options, const Plan& plan,
                                  WriteCount& count, std::string& output) {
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

// Finds the old member a candidate stands for, by name; case-insensitively for ASCII letters
// where the file system folds case.
class OldIndex {
 public:
  OldIndex(const std::vector<MemberHeader>& old, bool fold_case) : fold_case_(fold_case) {
    for (size_t i = 0; i < old.size(); ++i) {
      by_path_.emplace(ArchivePathKey(old[i].path, std::u16string(), fold_case_), i);
      if (!old[i].unicode_path.empty()) {
        by_unicode_.emplace(ArchivePathKey(std::string(), old[i].unicode_path, fold_case_), i);
      }
    }
  }
  const size_t* Find(const NewMember& m) const {
    const auto& map = m.unicode_path.empty() ? by_path_ : by_unicode_;
    auto it = map.find(ArchivePathKey(m.path, m.unicode_path, fold_case_));
    return it == map.end() ? nullptr : &it->second;
  }

 private:
  bool fold_case_;
  std::unordered_map<std::string, size_t> by_path_, by_unicode_;
};

// Whether a candidate replaces or joins what the archive holds (its old member, if any, found).
bool Wanted(const ParsedCommand& cmd, const Plan& plan, const Candidate& cand, const size_t* old) {
  if (old == nullptr)
    return true;
  if (cand.member.is_directory || plan.old[*old].is_directory)
    return cand.member.is_directory != plan.old[*old].is_directory;
  if (cmd.command == 'a')
    return true;
  const MemberHeader& m = plan.old[*old];
  return cand.info.mtime > m.mtime + TimeTolerance(m);
}

// Decides for each candidate whether it is added, replaces its stored copy, or leaves it alone.
[[nodiscard]] Result MakePlan(const ParsedCommand& cmd, FileSystem& fs, Plan& plan,
                              std::string& output) {
  Result code = kOk;
  OldIndex index(plan.old, fs.folds_case());
  std::vector<long> replacement(plan.old.size(), -1);
  std::vector<size_t> added;
  std::unordered_set<std::string> taken;
  for (size_t c = 0; c < plan.found.size(); ++c) {
    const Candidate& cand = plan.found[c];
    std::string key = ArchivePathKey(cand.member.path, cand.member.unicode_path, fs.folds_case());
    if (!taken.insert(key).second) {
      AppendMessage(output, Message::kSameNameButCase, cand.full);
      code = kErrorWorkFile;
      continue;
    }
    const size_t* old = index.Find(cand.member);
    if (!Wanted(cmd, plan, cand, old))
      continue;
    if (old != nullptr && replacement[*old] < 0) {
      replacement[*old] = static_cast<long>(c);
    } else {
      added.push_back(c);
    }
  }
  for (size_t i = 0; i < plan.old.size(); ++i) {
    if (replacement[i] < 0) {
      plan.entries.push_back({Step::kRaw, i});
    } else {
      // A file that replaces a stored file keeps that copy in case it cannot be read by then
      // (another program may hold it locked); a folder has nothing to keep.
      size_t c = static_cast<size_t>(replacement[i]);
      bool folder = plan.found[c].member.is_directory;
      long keep = folder || plan.old[i].is_directory ? -1 : static_cast<long>(i);
      plan.entries.push_back({folder ? Step::kFolder : Step::kFile, c, keep});
      ++plan.written;
    }
  }
  for (size_t c : added) {
    plan.entries.push_back({plan.found[c].member.is_directory ? Step::kFolder : Step::kFile, c});
    ++plan.written;
  }
  return code;
}

// The folder the archive goes into must be there already: it is never created on the way.
bool StoreFolderExists(FileSystem& fs, const std::string& archive) {
  size_t cut = archive.size();
  while (cut > 0 && !fs.IsSeparator(archive[cut - 1]))
    --cut;
  if (cut == 0)
    return true;  // the current folder
  std::string folder = archive.substr(0, cut);
  while (!EndsAtRoot(folder, folder.size()) && fs.IsSeparator(folder.back()))
    folder.pop_back();
  FileInfo info;
  return fs.Stat(folder, info) && info.is_directory;
}

// What must hold before the archive is locked: the source folder is there, so is the folder the
// archive goes into, and the archive's name is not a link.
[[nodiscard]] Result CheckAddPaths(const ParsedCommand& cmd, FileSystem& fs, std::string& output) {
  FileInfo base;
  if (!fs.Stat(cmd.base, base) || !base.is_directory) {
    AppendMessage(output, Message::kSourceMissing, cmd.base, kErrorWorkFile);
    return kErrorWorkFile;
  }
  if (!StoreFolderExists(fs, cmd.archive)) {
    AppendMessage(output, Message::kStoreFolderMissing, cmd.archive, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  FileInfo named;
  if (fs.Identify(cmd.archive, named) && named.is_link) {
    // Replacing it would put a plain file in the link's place and leave the real archive old.
    AppendMessage(output, Message::kArchiveIsLink, cmd.archive, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  return kOk;
}

// A plan that writes nothing: the archive stays as it is, or stays missing. Returns the code to
// report, given the planning's own.
Result NothingToWrite(const ParsedCommand& cmd, FileSystem& fs, const Plan& plan, Result code,
                      std::string& output) {
  if (!plan.archive_exists) {
    // Callers read 0 as "the archive was written": with no archive made, that would be false.
    if (code == kOk) {
      code = kErrorFileNameRequired;
      AppendMessage(output, Message::kNoFileMatches, JoinPath(fs, cmd.pattern_folder, cmd.pattern));
    } else {
      AppendMessage(output, Message::kNothingAddedNoArchive, std::string());
    }
    return code;
  }
  // Nothing would change: the archive stays as it is, not even rewritten.
  AppendMessage(output, Message::kNothingAddedUnchanged, std::string());
  return code;
}

}  // namespace

Result RunAddCommand(const ParsedCommand& cmd, FileSystem& fs, const CommandOptions& options,
                     std::string& output) {
  Result code = CheckAddPaths(cmd, fs, output);
  if (code != kOk)
    return code;
  // Held until the new archive is in place: a second writer would build on what this one replaces.
  ArchiveLock lock(fs);
  code = lock.Acquire(cmd.archive, output);
  if (code != kOk)
    return code;
  RemoveStaleTempFiles(fs, FolderOf(fs, cmd.archive));
  Plan plan;
  plan.archive_exists = fs.Identify(cmd.archive, plan.read_identity);
  code = ReadOldMembers(fs, cmd.archive, plan.old, output);
  if (code != kOk)
    return code;
  code = CollectCandidates(cmd, fs, options.threads, plan.found, output);
  Result plan_code = MakePlan(cmd, fs, plan, output);
  if (code == kOk)
    code = plan_code;
  if (plan.written == 0)
    return NothingToWrite(cmd, fs, plan, code, output);

  WriteCount count;
  Result write_code = WriteArchive(cmd, fs, options, plan, count, output);
  // kErrorWorkFile with files stored: the archive was written without the files left out.
  if ((write_code != kOk && write_code != kErrorWorkFile) || count.stored == 0)
    return write_code;
  AppendAddSummary(output, count.stored, count.members);
  return write_code != kOk ? write_code : code;
}

}  // namespace lzh
