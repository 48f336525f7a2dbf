#pragma once
// The archiver's own work files: temporary files beside their targets, and the lock that keeps a
// second writer off an archive. Their names follow one pattern that no member or user file can be
// expected to have, so a killed run's leftovers are known for what they are: the next run in the
// same folder removes them (a running writer holds its own, see FileSystem::Open), and "a" never
// archives them.
//   temporary file: "~lzh" <process id> "-" <sequence> ".tmp"        for example "~lzh4711-3.tmp"
//   archive lock:   "~lzhlock-" <16 hex digits: a hash of the archive's file name>

#include <cstdint>
#include <cstdio>
#include <string>

#include "archiver/command/file_system.h"
#include "archiver/format/result.h"

namespace lzh {

// True for a name of the pattern above (a temporary file or a lock), as the name alone.
bool IsWorkFileName(const std::string& name);

// The temporary file name of a process and a sequence number.
std::string TempFileName(uint32_t process_id, uint32_t sequence);

// Creates a new temporary file in the folder of target, never over an existing file or through a
// link. Returns it open for reading and writing ("wb+") with its path in temp, or null.
FILE* CreateTempFile(FileSystem& fs, const std::string& target, std::string& temp);

// The most names a member's path may have (its folders and itself). Deeper paths are refused: no
// real tree goes this deep, and making thousands of nested folders (each one found anew from the
// top) would take minutes before the system's own limit stops it half-way.
constexpr size_t kDeepestMember = 256;

// True when a member path of names components may be written at target: not deeper than
// kDeepestMember, and target and the temporary file beside it within the file system's limits.
bool TargetFits(FileSystem& fs, const std::string& target, size_t names);

// Removes the temporary files in folder ("" for the current one) that no running writer holds,
// whichever process made them. Held ones stay, and so does a link or folder at such a name.
void RemoveStaleTempFiles(FileSystem& fs, const std::string& folder);

// The folder part of path, without its trailing separator; "" when path has none.
std::string FolderOf(const FileSystem& fs, const std::string& path);

// The writer's hold on one archive, from Acquire to destruction. The lock is a file beside the
// archive, so it also covers an archive that does not exist yet.
class ArchiveLock {
 public:
  explicit ArchiveLock(FileSystem& fs) : fs_(fs) {}
  ~ArchiveLock();
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

  // Returns kOk, or kErrorArchiveOpen with the reason appended to output (another run is
  // changing the archive, or the lock file cannot be made).
  [[nodiscard]] Result Acquire(const std::string& archive, std::string& output);

 private:
  FileSystem& fs_;
  std::string path_;
  intptr_t handle_ = 0;
  bool held_ = false;
};

}  // namespace lzh
