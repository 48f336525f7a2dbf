// The seam of the program's file system: the platform's own unless a test installed another.

#include "platform/file_system.h"

#include "platform/seam.h"

namespace platform {

// The platform's own file system: the Windows one, or natively one that refuses every call.
FileSystem& DefaultFileSystem();

namespace {
constinit Seam<FileSystem> file_system_seam(DefaultFileSystem);
}  // namespace

FileSystem& CurrentFileSystem() {
  return file_system_seam.Current();
}

FileSystem* UseFileSystem(FileSystem* file_system) {
  return file_system_seam.Use(file_system);
}

}  // namespace platform
