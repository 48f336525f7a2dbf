// "a" and "u": collect the matching files, decide member by member what changes, write the new
// archive beside the old one, verify it, and only then put it in the old one's place. Its steps
// live beside it: add_plan.cpp, add_write.cpp and archive_replace.cpp.

#include <string>

#include "archiver/command/add_internal.h"
#include "archiver/command/command_internal.h"
#include "archiver/command/temp_files.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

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
  code = CollectCandidates(cmd, fs, plan.found, output);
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
