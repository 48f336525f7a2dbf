// The last step of "a" and "u": the new archive takes the old one's place only while the name
// still holds the file this run read; when another writer got there first, it is kept aside.

#include <string>

#include "archiver/command/add_internal.h"
#include "archiver/command/command_internal.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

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

}  // namespace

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

}  // namespace lzh
