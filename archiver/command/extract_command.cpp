// "x": extracting an archive. Extraction never writes outside the base folder and never
// leaves a half-written file under a real name.

#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>

#include "archiver/codec/byte_stream.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/decode_pool.h"
#include "archiver/command/extract_refusals.h"
#include "archiver/command/temp_files.h"
#include "archiver/command/messages.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/macbinary.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

// An extracted file's stream buffer: a file up to this size is written in one call.
constexpr size_t kTargetBuffer = 64u << 10;

bool IsFolder(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.Stat(path, info) && info.is_directory;
}

bool MakeFolderTree(FileSystem& fs, const std::string& path, int depth = 0) {
  if (IsFolder(fs, path))
    return true;
  if (depth > 4096)
    return false;
  size_t cut = path.size();
  while (cut > 0 && !fs.IsSeparator(path[cut - 1]))
    --cut;
  while (!EndsAtRoot(path, cut) && fs.IsSeparator(path[cut - 1]))
    --cut;
  if (cut > 0 && cut < path.size() && !MakeFolderTree(fs, path.substr(0, cut), depth + 1)) {
    return false;
  }
  return fs.MakeFolder(path) || IsFolder(fs, path);
}

FileInfo InfoOf(const MemberHeader& m) {
  FileInfo info;
  info.is_directory = m.is_directory;
  info.size = m.original_size;
  info.mtime = m.mtime;
  info.creation_filetime = m.creation_filetime;
  info.write_filetime = m.write_filetime;
  info.access_filetime = m.access_filetime;
  info.attributes = m.attributes;
  return info;
}

// What one member leaves to report. Filled by the reading thread or by the worker that places
// the file; read only once pending is clear, and in archive order, so reports keep that order.
struct Outcome {
  std::string text;
  Result code = kOk;
  bool extracted = false, skipped = false;
  std::atomic<bool> pending{false};  // a worker still places the file
};

void Fail(Outcome& o, const std::string& what, Result code) {
  AppendError(o.text, what, code);
  if (o.code == kOk)
    o.code = code;
}

struct Extraction {
  const ParsedCommand& cmd;
  FileSystem& fs;
  std::string& output;
  DecodePool& pool;
  CommandProgress* progress;  // may be null
  Result first_error = kOk;
  unsigned extracted = 0, skipped = 0;
  std::vector<std::pair<std::string, FileInfo>> folders;  // times set after their contents
  std::unordered_set<std::string> made;  // folders known to exist, to spare a look each time
  std::unordered_set<std::string> busy;  // path keys of the files that workers are writing
  std::deque<Outcome> outcomes;          // not reported yet, in archive order
  std::unordered_set<std::string> tidy;  // folders cleared of earlier runs' temporary files
  bool cancelled = false;                // the user stopped the run
  // Folders this run made (path keys), and what it put into them: nothing else can be there, so
  // a restore into an empty folder need not look whether each of its files exists.
  std::unordered_set<std::string> fresh, taken;

  void MadeFolder(const std::string& folder) {
    std::string key = NativePathKey(fs, folder);
    if (fresh.count(NativePathKey(fs, FolderOf(fs, folder))) != 0)
      taken.insert(key);
    fresh.insert(key);
    tidy.insert(folder);  // no leftovers of earlier runs in it
  }
  // True when target cannot exist yet: its folder is new and nothing of this name went into it.
  // Marks it as taken.
  bool KnownAbsent(const std::string& target) {
    if (fresh.count(NativePathKey(fs, FolderOf(fs, target))) == 0)
      return false;
    return taken.insert(NativePathKey(fs, target)).second;
  }

  Outcome& Add() {
    if (outcomes.size() >= kOutcomesHeld) {
      // Only the oldest must be done: waiting for every worker would leave them all idle
      // until the reading thread caught up again.
      pool.WaitUntil([this] { return !outcomes.front().pending.load(std::memory_order_acquire); });
      ReportDone();
    }
    outcomes.emplace_back();
    return outcomes.back();
  }
  // Waits until no worker writes anything.
  void Drain() {
    pool.Wait();
    busy.clear();
  }
  void Report() {
    Drain();
    ReportDone();
  }
  // Passes on the outcomes from the oldest up to the first that a worker still fills.
  void ReportDone() {
    while (!outcomes.empty() && !outcomes.front().pending.load(std::memory_order_acquire)) {
      const Outcome& o = outcomes.front();
      output += o.text;
      if (o.code != kOk && first_error == kOk)
        first_error = o.code;
      cancelled = cancelled || o.code == kErrorCancelled;
      extracted += o.extracted ? 1 : 0;
      skipped += o.skipped ? 1 : 0;
      outcomes.pop_front();
    }
  }
};

// The extracted file's bytes; remembers whether a write failed because the disk is full, which
// the caller reports as such rather than as a plain write error.
class TargetSink : public ByteSink {
 public:
  explicit TargetSink(FILE* file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override {
    if (std::fwrite(data, 1, size, file_) == size)
      return true;
    disk_full = errno == ENOSPC;
    return false;
  }
  bool disk_full = false;

 private:
  FILE* file_;
};

// Refuses the rest of a streamed member once the user has cancelled, so that a big file stops at
// once; PlaceFile then removes its temporary file.
class CancelSink : public ByteSink {
 public:
  CancelSink(ByteSink& out, const CommandProgress* progress) : out_(out), progress_(progress) {}
  bool Write(const uint8_t* data, size_t size) override {
    if (progress_ != nullptr && progress_->cancel) {
      cancelled = true;
      return false;
    }
    return out_.Write(data, size);
  }
  bool cancelled = false;

 private:
  ByteSink& out_;
  const CommandProgress* progress_;
};

// Writes out what the stream still holds, so that the file's times can be set before it closes;
// a failed flush is a failed write.
Result FlushTarget(FILE* out, TargetSink& file, Result code) {
  errno = 0;
  if (code == kOk && std::fflush(out) != 0) {
    code = kErrorWrite;
    file.disk_full = errno == ENOSPC;
  }
  return code;
}

// Closes an extracted file; the result of its writing (a failed close is a failed write, and a
// full disk says so).
Result CloseTarget(FILE* out, TargetSink& file, Result code) {
  errno = 0;
  if (std::fclose(out) != 0 && code == kOk) {
    code = kErrorWrite;
    file.disk_full = errno == ENOSPC;
  }
  return code == kErrorWrite && file.disk_full ? kErrorDiskFullExtract : code;
}

// Writes a file under a new temporary name beside it and moves it into place once decode (which
// checks the CRC) has succeeded. Runs on the reading thread or on a worker. A member of a Mac
// archiver (OS id 'm') that holds a MacBinary file leaves its data fork alone.
//
// Per file the system sees: the temporary file created, its data written, its times and
// attributes set and its move to its name made through the still open file, and the close (where
// the system cannot move an open file: the close, then one move by name). The data is complete
// before the move, so a killed run never leaves part of a file under a member's name.
template <typename Decode>
void PlaceFile(FileSystem& fs, const std::string& target, const MemberHeader& m, Outcome& o,
               Decode decode) {
  std::string temp;
  FILE* out = CreateTempFile(fs, target, temp);
  if (out == nullptr)
    return Fail(o, target, kErrorOpenForExtract);
  // The stream's own buffer is a few KiB: most files here then take one write instead of many.
  std::setvbuf(out, nullptr, _IOFBF, kTargetBuffer);
  TargetSink file(out);
  MacBinarySink unwrapped(file, m.original_size);
  ByteSink& sink = m.os_id == 'm' ? static_cast<ByteSink&>(unwrapped) : file;
  Result code = FlushTarget(out, file, decode(sink));
  bool info_set = code == kOk && fs.SetOpenFileInfo(out, InfoOf(m));
  bool moved = code == kOk && fs.MoveOpenFile(out, target);
  code = CloseTarget(out, file, code);
  if (code == kOk && !moved && !fs.Move(temp, target))
    code = kErrorWrite;
  if (code != kOk) {
    fs.Remove(temp);
    return Fail(o, target, code);
  }
  if (!info_set)
    fs.SetInfo(target, InfoOf(m));
  o.extracted = true;
}

void ExtractFile(Extraction& x, ArchiveReader& reader, const MemberHeader& m,
                 const std::string& target, Outcome& o) {
  FileSystem& fs = x.fs;
  FileInfo existing;
  if (!x.KnownAbsent(target) && fs.Stat(target, existing)) {
    if (existing.is_directory)
      return Fail(o, target, kErrorOpenForExtract);
    if (!x.cmd.overwrite_always && m.mtime <= existing.mtime + TimeTolerance(m)) {
      o.skipped = true;  // the file there is as new as the stored copy, or newer
      return;
    }
    if (existing.attributes & kAttributeReadOnly)
      return Fail(o, target, kErrorReadOnlyTarget);
  }
  if (x.pool.Streams(m)) {
    // Streamed: the member's data never has to be in memory at once.
    return PlaceFile(fs, target, m, o, [&](ByteSink& sink) {
      CancelSink guarded(sink, x.progress);
      Result code = reader.Extract(m, guarded);
      return guarded.cancelled ? kErrorCancelled : code;
    });
  }
  auto packed = std::make_shared<PackedMember>();
  Result code = ReadPackedMember(reader, m, *packed);
  if (code != kOk)
    return Fail(o, target, code);
  x.busy.insert(NativePathKey(fs, target));
  FileSystem* file_system = &fs;
  Outcome* outcome = &o;
  o.pending.store(true, std::memory_order_relaxed);
  x.pool.Submit(packed->raw.size(), [file_system, packed, target, outcome]() {
    try {
      PlaceFile(*file_system, target, packed->header, *outcome,
                [&](ByteSink& sink) { return DecodePackedMember(*packed, sink); });
    } catch (const std::bad_alloc&) {
      Fail(*outcome, target, kErrorMemory);
    }
    outcome->pending.store(false, std::memory_order_release);
  });
}

// True when the member would touch a path that a worker is still writing: one of its folders or
// its own name. Temporary names are never shared.
bool TouchesBusyPath(Extraction& x, const std::vector<std::string>& parts) {
  if (x.busy.empty())
    return false;
  std::string path = x.cmd.base;
  for (const std::string& part : parts) {
    if (part.empty())
      continue;
    path = JoinPath(x.fs, path, part);
    if (x.busy.count(NativePathKey(x.fs, path)) != 0)
      return true;
  }
  return false;
}

// True when one of the first folders names of the member's path below base is a link (or a file
// system's reparse point): writing there would write wherever the link leads. Folders looked at
// once stay known.
bool CrossesLink(Extraction& x, const std::vector<std::string>& parts, size_t folders) {
  FileSystem& fs = x.fs;
  std::string folder = x.cmd.base;
  for (size_t i = 0; i < folders; ++i) {
    if (parts[i].empty())
      continue;
    folder = JoinPath(fs, folder, parts[i]);
    if (x.made.count(folder) != 0)
      continue;
    FileInfo info;
    if (!fs.Identify(folder, info))
      return false;  // not there yet: MakeParents makes a real folder
    if (info.is_link)
      return true;
  }
  return false;
}

// The folders above relative, below base (which exists).
bool MakeParents(Extraction& x, const std::vector<std::string>& parts) {
  FileSystem& fs = x.fs;
  std::string folder = x.cmd.base;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty())
      continue;
    folder = JoinPath(fs, folder, parts[i]);
    if (x.made.count(folder) != 0)
      continue;
    if (x.KnownAbsent(folder) || !IsFolder(fs, folder)) {
      if (!fs.MakeFolder(folder) && !IsFolder(fs, folder))
        return false;
      x.MadeFolder(folder);
    }
    x.made.insert(folder);
  }
  return true;
}

// A pattern with a folder ("sub\*.txt") takes the members of that folder (and, with recursion, of
// the folders below it).
bool InPatternFolder(Extraction& x, const std::vector<std::string>& parts) {
  if (x.cmd.pattern_folder.empty())
    return true;
  FileSystem& fs = x.fs;
  size_t depth =
      Components(x.cmd.pattern_folder, [&fs](char c) { return fs.IsSeparator(c); }).size();
  if (parts.size() <= depth || (!x.cmd.recursive && parts.size() != depth + 1))
    return false;
  std::string folder;
  for (size_t i = 0; i < depth; ++i)
    folder = JoinPath(fs, folder, parts[i]);
  return NativePathKey(fs, folder) == NativePathKey(fs, x.cmd.pattern_folder);
}

// A path for a report: its beginning and its end when it is very long.
std::string Abridged(const std::string& path) {
  constexpr size_t kShown = 120;
  if (path.size() <= 2 * kShown)
    return path;
  return path.substr(0, kShown) + " ... " + path.substr(path.size() - kShown);
}

// A member not written: its line says why (without the code's line, which would only repeat
// it), and the code is the run's result.
void Refuse(Outcome& o, Message why, const std::string& path, Result code) {
  AppendMessage(o.text, why, path);
  o.code = code;
}

// Reports a member that is not written because of its own path: a symbolic link, or a stored
// path that could land outside the target or cannot be a name here. True when it did.
bool RefusedByItsPath(Extraction& x, const MemberHeader& m, bool converted,
                      const std::string& relative) {
  FileSystem& fs = x.fs;
  if (m.is_symlink) {
    Outcome& o = x.Add();
    AppendMessage(o.text, Message::kSymlinkSkipped, DisplayPath(fs, m));
    o.skipped = true;
    return true;
  }
  if (std::optional<Message> why = RefusalReason(fs, m, converted, relative)) {
    Refuse(x.Add(), *why, DisplayPath(fs, m), kErrorHeaderBroken);
    return true;
  }
  return false;
}

// True when the command asks for the member: its name matches the pattern, it lies in the
// pattern's folder and it is not excluded.
bool Selected(Extraction& x, const std::vector<std::string>& parts, const std::string& target) {
  if (!MatchesPattern(x.cmd.pattern, parts.back()) || !InPatternFolder(x, parts))
    return false;
  for (const std::string& excluded : x.cmd.exclusions) {
    if (NativePathKey(x.fs, excluded) == NativePathKey(x.fs, target))
      return false;
  }
  return true;
}

// Reports a member whose target must not be written: the archiver's own temporary name, a path
// too long for the system, or a path through a link in the target folder. True when it did.
bool RefusedByItsTarget(Extraction& x, const MemberHeader& m, const std::vector<std::string>& parts,
                        const std::string& target) {
  FileSystem& fs = x.fs;
  if (IsWorkFileName(parts.back())) {
    Refuse(x.Add(), Message::kRefusedTempName, DisplayPath(fs, m), kErrorHeaderBroken);
    return true;
  }
  if (!TargetFits(fs, target, parts.size())) {
    // Checked before any folder is made: a path too deep for the system would fail half-way.
    Refuse(x.Add(), Message::kRefusedPathTooLong, Abridged(DisplayPath(fs, m)), kErrorPathTooLong);
    return true;
  }
  if (TouchesBusyPath(x, parts))
    x.Drain();  // the same name twice, or a file where a folder goes: keep the archive's order
  if (CrossesLink(x, parts, m.is_directory ? parts.size() : parts.size() - 1)) {
    Refuse(x.Add(), Message::kRefusedThroughLink, DisplayPath(fs, m), kErrorHeaderBroken);
    return true;
  }
  return false;
}

// A folder member: the folder made if it is not there; its times are set once its contents are.
void MakeFolderMember(Extraction& x, const MemberHeader& m, const std::string& target, Outcome& o) {
  if (x.made.count(target) == 0 && (x.KnownAbsent(target) || !IsFolder(x.fs, target))) {
    if (!x.fs.MakeFolder(target))
      return Fail(o, target, kErrorMakeFolder);
    x.MadeFolder(target);
  }
  x.made.insert(target);
  x.folders.emplace_back(target, InfoOf(m));
}

void ExtractMember(Extraction& x, ArchiveReader& reader, const MemberHeader& m) {
  FileSystem& fs = x.fs;
  std::string relative;
  bool converted = fs.FromArchivePath(m.path, m.unicode_path, relative);
  if (RefusedByItsPath(x, m, converted, relative))
    return;
  while (!relative.empty() && fs.IsSeparator(relative.back()))
    relative.pop_back();
  auto parts = Components(relative, [&fs](char c) { return fs.IsSeparator(c); });
  std::string target = JoinPath(fs, x.cmd.base, relative);
  if (!Selected(x, parts, target) || RefusedByItsTarget(x, m, parts, target))
    return;
  Outcome& o = x.Add();
  if (!MakeParents(x, parts))
    return Fail(o, target, kErrorMakeFolder);
  std::string folder = FolderOf(fs, target);
  if (x.tidy.insert(folder).second)
    RemoveStaleTempFiles(fs, folder);
  if (m.is_directory)
    return MakeFolderMember(x, m, target, o);
  ExtractFile(x, reader, m, target, o);
}

}  // namespace

FILE* OpenArchive(FileSystem& fs, const std::string& archive, CommandProgress* progress) {
  FileInfo info;
  if (!fs.Stat(archive, info) || info.is_directory)
    return nullptr;
  FILE* file = fs.Open(archive, "rb");
  if (file == nullptr || progress == nullptr)
    return file;
  ArchiveReader counter(file);
  uint64_t total = 0;
  // A broken header ends the count; the walk that follows reports it.
  (void)ForEachMember(counter, [&](const MemberHeader& m) {
    total += m.original_size;
    return true;
  });
  progress->total_bytes = total;
  progress->done_bytes = 0;
  if (!SeekFile(file, 0)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

void Advance(CommandProgress* progress, FileSystem& fs, const MemberHeader& m) {
  if (progress == nullptr)
    return;
  progress->SetCurrent(DisplayPath(fs, m));
  progress->done_bytes += m.original_size;
}

Result RunExtractCommand(const ParsedCommand& cmd, FileSystem& fs, const CommandOptions& options,
                         std::string& output) {
  FILE* file = OpenArchive(fs, cmd.archive, options.progress);
  if (file == nullptr)
    return ArchiveOpenFailure(fs, cmd.archive, output);
  DecodePool pool(options.threads);
  Extraction x{cmd, fs,    output, pool, options.progress, kOk, 0, 0, {}, {}, {}, {},
               {},  false, {},     {}};
  if (!MakeFolderTree(fs, cmd.base)) {
    std::fclose(file);
    Fail(x.Add(), cmd.base, kErrorMakeFolder);
    x.Report();
    return x.first_error;
  }
  ArchiveReader reader(file);
  Result code = ForEachMember(reader, [&](const MemberHeader& m) {
    if (Cancelled(options.progress)) {
      Fail(x.Add(), "cancelled", kErrorCancelled);
      return false;
    }
    ExtractMember(x, reader, m);
    Advance(options.progress, fs, m);
    return true;
  });
  if (code != kOk)
    Fail(x.Add(), cmd.archive, code);
  x.Report();
  std::fclose(file);
  // Every file is in place, and a folder's own times and attributes change nothing in the folder
  // above it, so the folders are set in any order, on the workers.
  for (const auto& folder : x.folders)
    pool.Submit(0, [&fs, &folder] { fs.SetInfo(folder.first, folder.second); });
  pool.Wait();
  AppendExtractSummary(output, x.extracted, x.skipped);
  // A cancel says so whatever went wrong before it: the caller asked for the stop.
  return x.cancelled ? kErrorCancelled : x.first_error;
}

}  // namespace lzh
