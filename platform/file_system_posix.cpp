// Natively the program has no disk: every call fails as on a missing file, so the portable core
// links, nothing a test did not set up is ever read or written, and a test that forgot to install
// its fake file system sees every file missing rather than the Linux disk.

#include "platform/file_system.h"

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

}  // namespace

FileSystem& DefaultFileSystem() {
  static NoFileSystem file_system;
  return file_system;
}

}  // namespace platform
