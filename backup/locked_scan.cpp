#include "backup/locked_scan.h"

#include <cstring>
#include <vector>

#include "jobs/text_fields.h"
#include "platform/file_system.h"
#include "platform/shift_jis.h"
#include "platform/wildcard/wildcard_match.h"

namespace {

// A link to a folder elsewhere: the archiver does not follow it, so neither does the scan.
constexpr uint32_t kAttributeReparsePoint = 0x400;

bool JoinPath(const char* folder, const char* name, char (&path)[TEXT_CAPACITY]) {
  return platform::JoinShiftJisPath(folder, name, path, sizeof path);
}

void RecordLocked(const char* path, size_t root_length) {
  if (LockedCount < kLockedLimit)
    ++LockedCount;
  CopyText(LockedList[LockedCount], path + root_length);
}

bool IsEnteredFolder(const platform::ListedEntry& entry) {
  return (entry.attributes & platform::kAttributeDirectory) != 0 &&
         (entry.attributes & kAttributeReparsePoint) == 0 && std::strcmp(entry.name, ".") != 0 &&
         std::strcmp(entry.name, "..") != 0;
}

// Scans one folder; root_length is how much of every path is the source folder and its backslash.
// The folder is listed whole and its files are matched here, by the archiver's own rule, so that
// every folder the archiver enters is entered whatever the pattern.
void ScanFolder(const char* folder, const char* pattern, size_t root_length) {
  char search[TEXT_CAPACITY];
  if (!JoinPath(folder, "*", search))
    return;
  // The listing lives on the heap, one vector per level, and is closed before any entry is opened.
  std::vector<platform::ListedEntry> entries;
  if (!platform::CurrentFileSystem().ListFolder(search, kFolderListingLimit, entries))
    return;
  size_t looked_at = 0;
  for (const platform::ListedEntry& entry : entries) {
    char path[TEXT_CAPACITY];
    bool folder_entry = (entry.attributes & platform::kAttributeDirectory) != 0;
    bool matches = !folder_entry &&
                   platform::MatchesWildcard(pattern, entry.name, platform::NameEncoding::kCp932);
    if (!IsEnteredFolder(entry) && !matches)
      continue;
    if (++looked_at > kListingLimit)
      break;
    if (!JoinPath(folder, entry.name, path))
      continue;
    if (folder_entry)
      ScanFolder(path, pattern, root_length);
    else if (!platform::CurrentFileSystem().CanOpenForReading(path))
      RecordLocked(path, root_length);
  }
}

}  // namespace

void ScanLockedFiles(const char* folder, const char* pattern) {
  size_t root_length = std::strlen(folder) + (platform::EndsInShiftJisSeparator(folder) ? 0 : 1);
  // A pattern such as sub\*.txt names a folder below the source folder: the scan starts there and
  // matches the name part, as the archiver does.
  int separator = platform::LastShiftJisSeparator(pattern);
  if (separator < 0) {
    ScanFolder(folder, pattern, root_length);
    return;
  }
  char folder_part[TEXT_CAPACITY];
  char listed_folder[TEXT_CAPACITY];
  if (separator >= TEXT_CAPACITY)
    return;
  CopyPrefix(pattern, separator, folder_part);
  if (!JoinPath(folder, folder_part, listed_folder))
    return;
  ScanFolder(listed_folder, pattern + separator + 1, root_length);
}
