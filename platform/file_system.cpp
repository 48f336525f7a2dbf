// The real file system of the program, on Windows and natively alike: both come through the
// platform's file functions, which differ only below them.

#include "platform/file_system.h"

#include "platform/seam.h"

#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

// The target with its last byte replaced: in the same folder and no longer than the target, since
// Windows paths stop at 259 bytes.
bool TemporaryPathFor(const char* path, std::string& temporary) {
  size_t length = std::strlen(path);
  if (length == 0)
    return false;
  temporary.assign(path, length);
  temporary[length - 1] = temporary[length - 1] == '~' ? '#' : '~';
  return true;
}

class SystemFileSystem final : public FileSystem {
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
    if (path == nullptr || path[0] == 0 || IsReadOnlyFile(path) ||
        !TemporaryPathFor(path, temporary))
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
};

SystemFileSystem system_file_system;

FileSystem& SystemFileSystemPart() {
  return system_file_system;
}

constinit Seam<FileSystem> file_system_seam(SystemFileSystemPart);

}  // namespace

bool IsReadOnlyFile(const char* path) {
  uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeDirectory) == 0 &&
         (attributes & kAttributeReadOnly) != 0;
}

FileSystem& CurrentFileSystem() {
  return file_system_seam.Current();
}

FileSystem* UseFileSystem(FileSystem* file_system) {
  return file_system_seam.Use(file_system);
}

}  // namespace platform
