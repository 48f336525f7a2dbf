// Work file names, exclusive temporary files, the removal of leftovers, and the archive lock.

#include "archiver/command/temp_files.h"

#include <atomic>
#include <vector>

#include "archiver/command/command_internal.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

constexpr char kTempPrefix[] = "~lzh";
constexpr char kTempSuffix[] = ".tmp";
constexpr char kLockPrefix[] = "~lzhlock-";
// The longest temporary name: both numbers at ten digits.
constexpr size_t kLongestTempName = sizeof kTempPrefix - 1 + 10 + 1 + 10 + sizeof kTempSuffix - 1;
// Names tried before CreateTempFile gives up: a taken one is a file or link someone put there (a
// failure for any other reason is simply tried that often).
constexpr int kTempAttempts = 100;

std::atomic<uint32_t> g_sequence{0};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// Reads a run of 1 to 10 decimal digits at name[at] that fits 32 bits.
bool ReadNumber(const std::string& name, size_t& at, uint32_t& value) {
  size_t start = at;
  uint64_t v = 0;
  while (at < name.size() && IsDigit(name[at]) && at - start < 10) {
    v = v * 10 + static_cast<uint64_t>(name[at] - '0');
    ++at;
  }
  value = static_cast<uint32_t>(v);
  return at > start && v <= 0xFFFFFFFFu;
}

// The process id of a temporary file's name; false when the name is no temporary file's.
bool ParseTempName(const std::string& name, uint32_t& process_id) {
  const std::string prefix = kTempPrefix, suffix = kTempSuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  size_t at = prefix.size();
  uint32_t sequence = 0;
  if (!ReadNumber(name, at, process_id) || at >= name.size() || name[at] != '-')
    return false;
  ++at;
  return ReadNumber(name, at, sequence) && name.compare(at, std::string::npos, suffix) == 0;
}

bool IsLockName(const std::string& name) {
  const std::string prefix = kLockPrefix;
  if (name.size() != prefix.size() + 16 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!IsHexDigit(name[i]))
      return false;
  }
  return true;
}

// FNV-1a, 64 bits: a short fixed-length name for any archive name.
uint64_t Hash(const std::string& text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

std::string FileNameOf(const FileSystem& fs, const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !fs.IsSeparator(path[cut - 1]))
    --cut;
  return path.substr(cut);
}

}  // namespace

bool IsWorkFileName(const std::string& name) {
  uint32_t process_id = 0;
  return ParseTempName(name, process_id) || IsLockName(name);
}

std::string TempFileName(uint32_t process_id, uint32_t sequence) {
  return kTempPrefix + std::to_string(process_id) + "-" + std::to_string(sequence) + kTempSuffix;
}

std::string FolderOf(const FileSystem& fs, const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !fs.IsSeparator(path[cut - 1]))
    --cut;
  std::string folder = path.substr(0, cut);
  // Keep the separator of a root, and the two of a network path's start ("\\\\").
  while (!EndsAtRoot(folder, folder.size()) && fs.IsSeparator(folder.back()) &&
         !fs.IsSeparator(folder[folder.size() - 2])) {
    folder.pop_back();
  }
  return folder;
}

FILE* CreateTempFile(FileSystem& fs, const std::string& target, std::string& temp) {
  std::string folder = FolderOf(fs, target);
  uint32_t process_id = fs.ProcessId();
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp = JoinPath(fs, folder, TempFileName(process_id, ++g_sequence));
    if (FILE* file = fs.Open(temp, "wb+x"))
      return file;
  }
  temp.clear();
  return nullptr;
}

bool TargetFits(FileSystem& fs, const std::string& target, size_t names) {
  return names <= kDeepestMember && fs.PathFits(target) &&
         fs.PathFits(JoinPath(fs, FolderOf(fs, target), std::string(kLongestTempName, 'x')));
}

void RemoveStaleTempFiles(FileSystem& fs, const std::string& folder) {
  std::vector<FolderItem> items;
  if (!fs.ListFolder(folder.empty() ? "." : folder, items))
    return;
  for (const FolderItem& item : items) {
    uint32_t owner = 0;
    // Whose it is is told by the file, not by the process id in its name: a running writer holds
    // its file, and RemoveIfUnheld leaves held files, links and folders alone.
    if (!item.info.is_directory && ParseTempName(item.name, owner))
      fs.RemoveIfUnheld(JoinPath(fs, folder, item.name));
  }
}

ArchiveLock::~ArchiveLock() {
  if (held_)
    fs_.Unlock(path_, handle_);
}

Result ArchiveLock::Acquire(const std::string& archive, std::string& output) {
  // Named by the archive's file name as UTF-8 (the form of both builds' paths) with its ASCII
  // letters folded, so that every spelling of one archive, and the native build and the DLL under
  // Wine, meet the same lock. Where case counts, "A.lzh" and "a.lzh" share one: harmless.
  std::string key = FileNameOf(fs_, archive);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Hash(key)));
  path_ = JoinPath(fs_, FolderOf(fs_, archive), kLockPrefix + std::string(hex));
  FileInfo at_lock;
  if (fs_.Identify(path_, at_lock) && (at_lock.is_link || at_lock.is_directory)) {
    // Never followed nor removed here: whoever put it there has to take it away.
    AppendMessage(output, Message::kLockNameTaken, archive, path_, kErrorArchiveOpen);
    return kErrorArchiveOpen;
  }
  bool busy = false;
  if (fs_.Lock(path_, handle_, busy)) {
    held_ = true;
    return kOk;
  }
  AppendMessage(output, busy ? Message::kAnotherRunChanging : Message::kLockFileNotMade, archive,
                kErrorArchiveOpen);
  return kErrorArchiveOpen;
}

}  // namespace lzh
