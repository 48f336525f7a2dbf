#pragma once
// What the command interpreter needs from the operating system. Paths are std::string in the
// platform's own narrow form: UTF-8 with backslashes on Windows (converted to UTF-16 at each call),
// the native bytes with slashes elsewhere.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archiver/format/header_ids.h"

namespace lzh {

struct FileInfo {
  bool is_directory = false;
  uint64_t size = 0;
  int64_t mtime = 0;               // Unix seconds, UTC
  uint64_t creation_filetime = 0;  // Windows FILETIMEs; 0 where the platform has none
  uint64_t write_filetime = 0;
  uint64_t access_filetime = 0;
  uint16_t attributes = kAttributeArchive;  // MS-DOS attribute bits
  // Identity of the file where the platform gives it cheaply (device and inode); both 0 when
  // unknown. Lets the archiver recognise its own archive among the files it collects.
  uint64_t device = 0;
  uint64_t file_id = 0;
  bool is_link = false;  // set by Identify only: the name is a link (or reparse point) itself
};

// The byte that a hold locks: far past any data, so the lock keeps no reader from a file's bytes.
// The native build and the DLL (through Wine's mapping of byte-range locks onto the same Unix
// locks) lock the same byte, so each sees the other's holds.
constexpr uint64_t kHoldOffset = 0x4000000000000000ull;

struct FolderItem {
  std::string name;  // the entry's own name, no folder part
  FileInfo info;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual char separator() const = 0;
  // True when names that differ only in ASCII letter case name the same file (Windows).
  virtual bool folds_case() const { return true; }
  // True when c separates folders in this system's paths.
  virtual bool IsSeparator(char c) const = 0;

  // The entries of a folder, without "." and "..". Links (symbolic links, junctions) and whatever
  // is neither a file nor a folder are left out, so that nothing outside is archived. False when
  // the folder cannot be listed.
  virtual bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) = 0;
  virtual bool Stat(const std::string& path, FileInfo& info) = 0;
  // What the last name of path is itself, without following a link there: size, times and
  // identity of a plain file or folder, or is_link for a link. False when nothing has the name.
  virtual bool Identify(const std::string& path, FileInfo& info) = 0;
  // fopen-style modes, always binary ("rb", "wb", "wb+", "r+b"). A trailing 'x' ("wb+x") creates
  // the file only when nothing has the name yet, and never through a link; the new file is held
  // (an exclusive lock on its byte at kHoldOffset, in every process of the machine) until it is
  // closed, so that no other run takes it for a killed run's leftover. Called from the archive
  // writer's worker threads too, so it must be safe to call from several threads at once; so must
  // Move, Remove, RemoveIfUnheld, SetInfo and ProcessId, which extraction calls from its workers.
  virtual FILE* Open(const std::string& path, const char* mode) = 0;
  // Pushes the file's data to the disk; false when a write failed.
  virtual bool Flush(FILE* file) = 0;
  // Moves from over to, replacing to if it exists; durable when it returns true.
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  // The same move, atomic but not flushed to the disk: for extracted files, where one flush per
  // file would cost more than the whole decoding.
  virtual bool Move(const std::string& from, const std::string& to) { return Replace(from, to); }
  // Replace for a target that must still be absent: false, and nothing moved, when something has
  // taken the name in the meantime.
  virtual bool PlaceNew(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Removes the file at path only when it is a plain file, not a link, and nobody holds it (see
  // Open); true when it was removed. For leftovers, whichever process made them.
  virtual bool RemoveIfUnheld(const std::string& path) = 0;
  virtual bool MakeFolder(const std::string& path) = 0;
  // Sets the times (and, where the platform has them, the attributes) of an extracted file.
  virtual bool SetInfo(const std::string& path, const FileInfo& info) = 0;
  // The same through a file that is still open (written and flushed, not yet closed), which
  // spares opening it again by name. False when not everything could be set this way (a
  // read-only file stays writable until it has its name): SetInfo on its final name does the rest.
  virtual bool SetOpenFileInfo(FILE* file, const FileInfo& info) {
    (void)file;
    (void)info;
    return false;
  }
  // Move for a temporary file made by Open(path, "wb+x") that is still open (written and
  // flushed): moves it to to through its own handle, while it is still held, which spares opening
  // it again by name. False when it was not moved; Move after the close does it then.
  virtual bool MoveOpenFile(FILE* file, const std::string& to) {
    (void)file;
    (void)to;
    return false;
  }
  // True when another program holds the file open so that it can be neither opened nor replaced
  // here (Windows sharing). Asked only after such a call failed, to say why; false where the
  // system has no such thing.
  virtual bool HeldByAnother(const std::string& path) {
    (void)path;
    return false;
  }

  // Takes the lock file at path (made when missing, never through a link) for this run alone,
  // until Unlock: other processes, the native build's and the DLL's alike, and other calls in this
  // one are refused. It is a hold on the lock file (see Open). False when it cannot be had; busy
  // tells whether that is because someone else holds it.
  virtual bool Lock(const std::string& path, intptr_t& handle, bool& busy) = 0;
  // Gives the lock up and removes its file.
  virtual void Unlock(const std::string& path, intptr_t handle) = 0;
  // This process's id, for the temporary names. Names only: a process id tells nothing about
  // whether a file is in use (Wine gives every start of a program the same one).
  virtual uint32_t ProcessId() = 0;
  // True when the system can take path: the whole path and each of its names within its limits.
  virtual bool PathFits(const std::string& path) = 0;

  // A relative path of this system (components joined by separator()) as an archive path: bytes in
  // code page 932 separated by 0xFF, and a UTF-16 path when a name cannot be held in 932.
  // Whole paths (with a drive or a root) go through here as well, to compare them with -jx paths
  // and the archive's own name; they must come out the same way for the same file.
  virtual void ToArchivePath(const std::string& relative, std::string& path,
                             std::u16string& unicode_path) = 0;
  // The other way: an archive path (0xFF separators) and its optional UTF-16 path as a relative
  // path of this system. Returns false when a name cannot be represented here.
  virtual bool FromArchivePath(const std::string& path, const std::u16string& unicode_path,
                               std::string& relative) = 0;
};

// The file system of the native build (POSIX).
FileSystem& NativeFileSystem();

}  // namespace lzh
