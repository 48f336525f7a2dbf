// The seam of the program's file system. With none installed (natively, or on Windows before the
// start-up installs the real one) every call fails as on a missing file: nothing that was not set
// up is ever read or written, and a test that forgot its fake sees every file missing.

#include "platform/file_system.h"

#include "platform/seam.h"

namespace platform {
namespace {

class NoFileSystem final : public FileSystem {
 public:
  uint32_t GetAttributes(const char*) override { return kInvalidAttributes; }
  bool ListFolder(const char*, size_t, std::vector<ListedEntry>& entries) override {
    entries.clear();
    return false;
  }
  bool CanOpenForReading(const char*) override { return false; }
  bool CreateFolder(const char*) override { return false; }
  bool ReadFile(const char*, std::string& contents) override {
    contents.clear();
    return false;
  }
  bool ReplaceFile(const char*, const char*, size_t) override { return false; }
  bool RenameFile(const char*, const char*) override { return false; }
  bool GetCurrentFolder(char* buffer, int size) override {
    if (buffer != nullptr && size > 0)
      buffer[0] = 0;
    return false;
  }
};

FileSystem& NoFileSystemPart() {
  static NoFileSystem file_system;
  return file_system;
}

constinit Seam<FileSystem> file_system_seam(NoFileSystemPart);

}  // namespace

FileSystem& CurrentFileSystem() {
  return file_system_seam.Current();
}

FileSystem* UseFileSystem(FileSystem* file_system) {
  return file_system_seam.Use(file_system);
}

}  // namespace platform
