#pragma once
// The file system as the program's portable code meets it: attributes, listings with a pattern,
// the open-for-reading test of the locked-file scan, folder creation, and whole-file reads and
// safe replacing writes. Paths are Shift_JIS (code page 932) bytes with backslashes, as everywhere
// inside the program. The Windows implementation (file_system_win.cpp) converts them with code page
// 932 and calls the W functions; the native build has no disk of its own (file_system_posix.cpp
// refuses every call), so its tests install the fake in fakes/fake_file_system.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// One entry of a folder listing: its name (no folder part) and its attribute bits.
struct ListedEntry {
  char name[260];
  uint32_t attributes;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attribute bits of a file or folder, or kInvalidAttributes when they cannot be read.
  virtual uint32_t GetAttributes(const char* path) = 0;

  // The entries that match search ("folder\pattern", Windows wildcards, as a Windows listing
  // gives them, "." and ".." included where the pattern matches them), in listing order, at most
  // limit of them; the listing is closed before this returns. Entries whose names have no
  // code page 932 form are left out. False when nothing matches or the folder cannot be listed.
  virtual bool ListFolder(const char* search, size_t limit, std::vector<ListedEntry>& entries) = 0;

  // Opens path for reading in text mode, as fopen(path, "r") does, denying other programs no
  // access, and closes it again. False when it cannot be opened: a file that another program holds
  // without sharing, or one the user may not read.
  virtual bool CanOpenForReading(const char* path) = 0;

  // Creates one folder; false when it cannot be created (it exists, or its parent is missing).
  virtual bool CreateFolder(const char* path) = 0;

  // The whole content of a file, as stored (no line-end conversion). False when it cannot be
  // opened or read.
  virtual bool ReadFile(const char* path, std::string& contents) = 0;

  // Writes data into a new file beside path, pushes it to the disk and moves it over path, so that
  // path holds either its old content or all of data, never a part. A read-only file at path is
  // left as it is. False, with path unchanged, when anything failed.
  virtual bool ReplaceFile(const char* path, const char* data, size_t size) = 0;

  // Gives the file at from the name to, never over an existing file (or folder). False, with both
  // as they were, when to exists or the file cannot be renamed.
  virtual bool RenameFile(const char* from, const char* to) = 0;

  // The current directory, at most size - 1 bytes and a NUL; false, and empty, when it does not
  // fit or has a character without a code page 932 form.
  virtual bool GetCurrentFolder(char* buffer, int size) = 0;
};

// The file system in use: the platform's own (file_system_win.cpp, file_system_posix.cpp) unless
// a test installed another.
FileSystem& CurrentFileSystem();

// Installs file_system (null puts the platform's own back) and returns the one it replaces.
FileSystem* UseFileSystem(FileSystem* file_system);

// True when path names an existing folder, whatever other attributes it carries.
inline bool IsExistingFolder(const char* path) {
  uint32_t attributes = CurrentFileSystem().GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeDirectory) != 0;
}

// True when an existing file at path refuses to be written (a read-only file).
inline bool IsReadOnlyFile(const char* path) {
  uint32_t attributes = CurrentFileSystem().GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeDirectory) == 0 &&
         (attributes & kAttributeReadOnly) != 0;
}

// The name of the temporary that ReplaceFile writes beside path: path with its last byte replaced,
// in the same folder and no longer than path, since Windows paths stop at 259 bytes. False for an
// empty path.
inline bool TemporaryPathFor(const char* path, std::string& temporary) {
  size_t length = path == nullptr ? 0 : std::char_traits<char>::length(path);
  if (length == 0)
    return false;
  temporary.assign(path, length);
  temporary[length - 1] = temporary[length - 1] == '~' ? '#' : '~';
  return true;
}

}  // namespace platform
