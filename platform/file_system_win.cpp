// The program's file system on Windows: the file functions, where every path is converted from
// CP932 and handed to a W function, so a Japanese path is right whatever the system code page is,
// and the file system of platform/file_system.h over them.

#include <windows.h>

// After <windows.h>, so that it can undo its ReplaceFile macro.
#include "platform/file_system_win.h"
#include "platform/platform_win.h"
#include "platform/user.h"

#include "platform/text_win.h"

#include <cstring>
#include <new>
#include <string>

namespace platform {

struct FolderListing {
  HANDLE handle;
};

namespace {

// A path that is not valid Shift_JIS names no file: refused, it becomes the empty path, which
// every call below fails on, rather than a look-alike of another file.
std::wstring WidePath(const char* path) {
  return WideFromCp932(path, Invalid::kRefuse);
}

// Fills entry from found. False when the name cannot stand in the program: it does not fit the
// 259 bytes of a name, or it has a character without a CP932 form (the converted name would name
// another file, and opening it would fail as if it were locked).
bool TakeEntry(const WIN32_FIND_DATAW& found, ListedEntry* entry) {
  bool all_mapped = true;
  std::string name = Cp932FromWide(found.cFileName, Unmapped::kQuestionMark, &all_mapped);
  if (!all_mapped || name.empty() || name.size() >= sizeof entry->name)
    return false;
  std::memcpy(entry->name, name.c_str(), name.size() + 1);
  entry->attributes = found.dwFileAttributes;
  return true;
}

// Moves on from the entry in found to the next one that TakeEntry accepts.
bool NextUsable(HANDLE handle, WIN32_FIND_DATAW* found, ListedEntry* entry) {
  while (FindNextFileW(handle, found)) {
    if (TakeEntry(*found, entry))
      return true;
  }
  return false;
}

}  // namespace

FILE* OpenFile(const char* path, const char* mode) {
  return _wfopen(WidePath(path).c_str(), WideFromCp932(mode, Invalid::kRefuse).c_str());
}

// The least that meets another program's lock: read access to the data alone (an open for the
// attributes alone would pass any lock) and the sharing of _wfopen(path, L"r"), through the one
// call, with no stream, no file descriptor and no type query behind it.
bool CanOpenForReading(const char* path) {
  HANDLE file =
      CreateFileW(WidePath(path).c_str(), FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(file);
  return true;
}

bool ReplaceFile(const char* from, const char* to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RenameFile(const char* from, const char* to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RemoveFile(const char* path) {
  return DeleteFileW(WidePath(path).c_str()) != FALSE;
}

uint32_t GetAttributes(const char* path) {
  if (path == nullptr || path[0] == 0)
    return kInvalidAttributes;
  DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? kInvalidAttributes : attributes;
}

bool CreateFolder(const char* path) {
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) != FALSE;
}

bool GetCurrentFolder(char* buffer, int size) {
  if (buffer == nullptr || size <= 0)
    return false;
  buffer[0] = 0;
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0)
    return false;
  std::wstring wide(needed, L'\0');
  DWORD length = GetCurrentDirectoryW(needed, wide.data());
  if (length == 0 || length >= needed)
    return false;
  // A folder with a character that has no CP932 form cannot be named inside the program.
  bool all_mapped = true;
  std::string narrow =
      Cp932FromWide(std::wstring_view(wide.data(), length), Unmapped::kQuestionMark, &all_mapped);
  if (!all_mapped || narrow.empty() || narrow.size() > static_cast<size_t>(size - 1))
    return false;
  std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
  return true;
}

FolderListing* OpenListing(const char* search, ListedEntry* first) {
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW(WidePath(search).c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE)
    return nullptr;
  if (!TakeEntry(found, first) && !NextUsable(handle, &found, first)) {
    FindClose(handle);
    return nullptr;
  }
  auto* listing = new (std::nothrow) FolderListing;
  if (listing == nullptr) {
    FindClose(handle);
    return nullptr;
  }
  listing->handle = handle;
  return listing;
}

bool NextEntry(FolderListing* listing, ListedEntry* entry) {
  WIN32_FIND_DATAW found;
  return NextUsable(listing->handle, &found, entry);
}

void CloseListing(FolderListing* listing) {
  if (listing == nullptr)
    return;
  FindClose(listing->handle);
  delete listing;
}

namespace {

class WindowsFileSystem final : public FileSystem {
 public:
  uint32_t GetAttributes(const char* path) override { return platform::GetAttributes(path); }

  bool ListFolder(const char* search, size_t limit, std::vector<ListedEntry>& entries) override {
    entries.clear();
    ListedEntry entry;
    FolderListing* listing = OpenListing(search, &entry);
    if (listing == nullptr)
      return false;
    do {
      if (entries.size() >= limit)
        break;
      entries.push_back(entry);
    } while (NextEntry(listing, &entry));
    CloseListing(listing);
    return true;
  }

  bool CanOpenForReading(const char* path) override { return platform::CanOpenForReading(path); }

  bool CreateFolder(const char* path) override { return platform::CreateFolder(path); }

  bool ReadFile(const char* path, std::string& contents) override {
    contents.clear();
    FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
      return false;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      contents.append(buffer, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
  }

  bool ReplaceFile(const char* path, const char* data, size_t size) override {
    std::string temporary;
    if (path == nullptr || path[0] == 0 || IsReadOnly(path) || !TemporaryPathFor(path, temporary))
      return false;
    FILE* file = OpenFile(temporary.c_str(), "wb");
    if (file == nullptr)
      return false;
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    written = FlushFile(file) && written;
    if (std::fclose(file) != 0)
      written = false;
    if (written && platform::ReplaceFile(temporary.c_str(), path))
      return true;
    RemoveFile(temporary.c_str());
    return false;
  }

  bool RenameFile(const char* from, const char* to) override {
    return platform::RenameFile(from, to);
  }

  bool GetCurrentFolder(char* buffer, int size) override {
    return platform::GetCurrentFolder(buffer, size);
  }

 private:
  // This file system's own look, whatever file system is installed.
  static bool IsReadOnly(const char* path) {
    uint32_t attributes = platform::GetAttributes(path);
    return attributes != kInvalidAttributes && (attributes & kAttributeDirectory) == 0 &&
           (attributes & kAttributeReadOnly) != 0;
  }
};

}  // namespace

FileSystem& WindowsFileSystemPart() {
  static WindowsFileSystem file_system;
  return file_system;
}

User& WindowsUserPart();  // platform/user_win.cpp

void UseWindowsPlatform() {
  UseFileSystem(&WindowsFileSystemPart());
  UseUser(&WindowsUserPart());
}

}  // namespace platform
