#pragma once
// An in-memory Windows file system for the portable core's tests: drives, folders and files under
// Shift_JIS paths with backslashes, names that compare without regard to ASCII letter case,
// listings in the order NTFS gives them (case-folded name order, "." and ".." first), files that
// another program holds locked, read-only files, paths of at most 259 bytes, replacing writes that
// need the temporary's place beside the target, a current folder, and injected failures. Every call
// is recorded, so a test can check what the code asked for as well as what it left behind.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/seam.h"

namespace fakes {

class FakeFileSystem final : public platform::FileSystem {
 public:
  // Starts with drive C: and the current folder C:\work.
  FakeFileSystem();

  // ---- the interface
  uint32_t GetAttributes(const char* path) override;
  bool ListFolder(const char* search, size_t limit,
                  std::vector<platform::ListedEntry>& entries) override;
  bool CanOpenForReading(const char* path) override;
  bool CreateFolder(const char* path) override;
  bool ReadFile(const char* path, std::string& contents) override;
  bool ReplaceFile(const char* path, const char* data, size_t size) override;
  bool RenameFile(const char* from, const char* to) override;
  bool GetCurrentFolder(char* buffer, int size) override;

  // ---- setting up
  void AddDrive(const std::string& drive);  // "D:"
  // Creates the folder and every missing parent (the drive must exist).
  void AddFolder(const std::string& path, uint32_t attributes = platform::kAttributeDirectory);
  // Creates the file, and its parents as AddFolder does.
  void AddFile(const std::string& path, const std::string& contents = "",
               uint32_t attributes = platform::kAttributeArchive);
  // Another program holds the file without sharing: it cannot be opened for reading.
  void Lock(const std::string& path);
  void SetAttributes(const std::string& path, uint32_t attributes);
  void Remove(const std::string& path);  // a file, or a folder with everything below it
  void SetCurrentFolder(const std::string& path) { current_folder_ = path; }
  // Every ReplaceFile whose path ends in suffix fails (a full disk, say).
  void FailWritesEndingIn(const std::string& suffix) { failing_suffixes_.insert(suffix); }

  // ---- looking
  bool Exists(const std::string& path) const;
  bool IsFolder(const std::string& path) const;
  // The content of a file; empty when there is none.
  std::string Contents(const std::string& path) const;
  // The paths below folder (files and folders), as given when they were made, in listing order.
  std::vector<std::string> PathsBelow(const std::string& folder) const;

  // ---- the record of calls, in order
  std::vector<std::string> listed;    // every search text given to ListFolder
  std::vector<std::string> opened;    // every path given to CanOpenForReading
  std::vector<std::string> created;   // every CreateFolder path, whether it worked or not
  std::vector<std::string> replaced;  // every ReplaceFile path that was written
  std::vector<std::string> renamed;   // every RenameFile that worked, as "from>to"
  std::vector<std::string> read;      // every ReadFile path

 private:
  struct Node {
    std::string path;  // as first given
    bool folder = false;
    uint32_t attributes = 0;
    bool locked = false;
    std::string contents;
  };

  const Node* Find(const std::string& path) const;
  Node* Find(const std::string& path);
  bool ParentExists(const std::string& key) const;
  // A file that a write may replace: not a folder, not locked, not read-only.
  static bool Writable(const Node& node);

  std::map<std::string, Node> nodes_;  // by folded key
  std::set<std::string> failing_suffixes_;
  std::string current_folder_;
};

// Installs a file system for the lifetime of a test.
using ScopedFileSystem = platform::Scoped<&platform::UseFileSystem>;

// The listing's wildcard test: the program's one matcher, by code page 932 character.
bool MatchesWindowsPattern(const char* pattern, const char* name);

}  // namespace fakes
