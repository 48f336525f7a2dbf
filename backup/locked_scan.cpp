#include "backup/locked_scan.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "jobs/text_fields.h"
#include "platform/file_system.h"

int32_t LockedCount = 0;
char LockedList[kLockedLimit + 1][TEXT_CAPACITY];

namespace {

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Offset of the last backslash of text that is a separator (not a Shift_JIS trail byte); -1 when
// there is none.
int LastSeparator(const char* text) {
  int last = -1;
  for (int i = 0; text[i] != 0; ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != 0) {
      ++i;
    } else if (text[i] == '\\') {
      last = i;
    }
  }
  return last;
}

bool EndsInSeparator(const char* folder) {
  int length = static_cast<int>(std::strlen(folder));
  return length > 0 && LastSeparator(folder) == length - 1;
}

// folder + "\\" + name into path (no second backslash behind a drive root such as C:\); false
// when that would pass 259 bytes.
bool JoinPath(const char* folder, const char* name, char (&path)[TEXT_CAPACITY]) {
  const char* separator = EndsInSeparator(folder) ? "" : "\\";
  int needed = std::snprintf(path, sizeof path, "%s%s%s", folder, separator, name);
  return needed >= 0 && needed < TEXT_CAPACITY;
}

void RecordLocked(const char* path, size_t root_length) {
  if (LockedCount < kLockedLimit)
    ++LockedCount;
  CopyText(LockedList[LockedCount], path + root_length);
}

// Scans one folder; root_length is how much of every path is the source folder and its backslash.
void ScanFolder(const char* folder, const char* pattern, size_t root_length) {
  char search[TEXT_CAPACITY];
  if (!JoinPath(folder, pattern, search))
    return;
  // The listing lives on the heap, one vector per level, and is closed before any entry is opened.
  std::vector<platform::ListedEntry> entries;
  if (!platform::CurrentFileSystem().ListFolder(search, kListingLimit, entries))
    return;
  for (const platform::ListedEntry& entry : entries) {
    char path[TEXT_CAPACITY];
    if (!JoinPath(folder, entry.name, path))
      continue;
    if ((entry.attributes & platform::kAttributeDirectory) != 0) {
      if (entry.name[0] != '.')
        ScanFolder(path, pattern, root_length);
    } else if (!platform::CurrentFileSystem().CanOpenForReading(path)) {
      RecordLocked(path, root_length);
    }
  }
}

}  // namespace

void ScanLockedFiles(const char* folder, const char* pattern) {
  size_t root_length = std::strlen(folder) + (EndsInSeparator(folder) ? 0 : 1);
  // A pattern such as sub\*.txt names a folder below the source folder: its files are listed
  // there and tested under their own paths, and its subfolders are scanned with the name part.
  int separator = LastSeparator(pattern);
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
