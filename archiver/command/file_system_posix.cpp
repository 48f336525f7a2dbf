// The file system of the native build: paths are the system's own bytes with '/'.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archiver/command/file_system.h"
#include "archiver/format/member.h"
#include "platform/file_flush.h"

namespace lzh {
namespace {

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.size = info.is_directory ? 0 : static_cast<uint64_t>(st.st_size);
  info.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
  info.attributes = info.is_directory ? kAttributeDirectory : kAttributeArchive;
  if ((st.st_mode & S_IWUSR) == 0)
    info.attributes |= kAttributeReadOnly;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.file_id = static_cast<uint64_t>(st.st_ino);
  return info;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 with '\\' separators as UTF-8 with '/'. False for broken surrogates or a NUL.
bool Utf8FromUnicodePath(const std::u16string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t c = in[i];
    if (c == 0 || c == u'/')
      return false;  // '/' inside a name would become a separator
    if (c == u'\\') {
      out += '/';
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
        return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    AppendUtf8(out, c);
  }
  return true;
}

// An exclusive lock on the hold byte, for as long as the open file description lives. An
// open-file-description lock, not flock: Wine turns the DLL's byte-range locks into such fcntl
// locks of its server, and the two kinds see each other. busy, when given, tells that another
// holds it.
bool Hold(int fd, bool* busy = nullptr) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kHoldOffset);
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
    return true;
  if (busy != nullptr)
    *busy = errno == EAGAIN || errno == EACCES;
  return false;
}

// True when path still names the file open at fd (not removed or replaced since it was opened).
bool StillNamed(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Makes the folder that holds path durable: a rename lasts only once it is on the disk.
bool SyncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  close(fd);
  return ok;
}

class PosixFileSystem : public FileSystem {
 public:
  char separator() const override { return '/'; }
  bool folds_case() const override { return false; }
  bool IsSeparator(char c) const override { return c == '/'; }

  bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) override {
    items.clear();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
      return false;
    int fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      struct stat st;
      if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      // Links are not followed, and devices, pipes and sockets are no files to keep.
      if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        continue;
      items.push_back({name, InfoFromStat(st)});
    }
    closedir(dir);
    return true;
  }

  bool Stat(const std::string& path, FileInfo& info) override {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      return false;
    info = InfoFromStat(st);
    return true;
  }

  bool Identify(const std::string& path, FileInfo& info) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
      return false;
    info = InfoFromStat(st);
    info.is_link = S_ISLNK(st.st_mode);
    return true;
  }

  FILE* Open(const std::string& path, const char* mode) override {
    if (std::strchr(mode, 'x') == nullptr)
      return std::fopen(path.c_str(), mode);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
      return nullptr;
    // Another run's removal of leftovers may have taken the new file between the open and the
    // hold: then the name is given up, and the caller tries another.
    if (!Hold(fd) || !StillNamed(fd, path)) {
      close(fd);
      return nullptr;
    }
    FILE* file = fdopen(fd, "w+b");
    if (file == nullptr)
      close(fd);
    return file;
  }

  bool Flush(FILE* file) override { return platform::FlushFile(file); }

  bool Replace(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 && SyncFolderOf(to);
  }

  bool PlaceNew(const std::string& from, const std::string& to) override {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS)
        return false;
      // A file system without the flag: a hard link is made only where nothing is.
      if (link(from.c_str(), to.c_str()) != 0)
        return false;
      unlink(from.c_str());
    }
    return SyncFolderOf(to);
  }

  bool Move(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  bool RemoveIfUnheld(const std::string& path) override {
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return false;  // a link among them (ELOOP), or nothing there any more
    struct stat st;
    bool removed = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Hold(fd) && StillNamed(fd, path) &&
                   unlink(path.c_str()) == 0;
    close(fd);
    return removed;
  }

  bool MakeFolder(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }

  bool SetInfo(const std::string& path, const FileInfo& info) override {
    struct timespec times[2];
    int64_t access =
        info.access_filetime != 0 ? UnixFromFiletime(info.access_filetime) : info.mtime;
    times[0].tv_sec = static_cast<time_t>(access);
    times[0].tv_nsec = 0;
    times[1].tv_sec = static_cast<time_t>(info.mtime);
    times[1].tv_nsec = 0;
    bool ok = utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    if (!info.is_directory && (info.attributes & kAttributeReadOnly)) {
      struct stat st;
      ok = ok && stat(path.c_str(), &st) == 0 && chmod(path.c_str(), st.st_mode & 07555) == 0;
    }
    return ok;
  }

  // A hold on the lock file. Unlock removes the file while still holding it, so a run that
  // opened the old file just then finds, once it has the hold, that the name now leads elsewhere,
  // and tries again.
  bool Lock(const std::string& path, intptr_t& handle, bool& busy) override {
    busy = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
      int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0)
        return false;
      if (!Hold(fd, &busy)) {
        close(fd);
        return false;
      }
      if (StillNamed(fd, path)) {
        handle = fd;
        return true;
      }
      close(fd);
    }
    busy = true;
    return false;
  }

  void Unlock(const std::string& path, intptr_t handle) override {
    unlink(path.c_str());
    close(static_cast<int>(handle));
  }

  uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }

  // What the kernel takes in one call: PATH_MAX bytes with the NUL, NAME_MAX bytes a name.
  bool PathFits(const std::string& path) override {
    if (path.size() >= PATH_MAX)
      return false;
    size_t name = 0;
    for (char c : path) {
      name = c == '/' ? 0 : name + 1;
      if (name > NAME_MAX)
        return false;
    }
    return true;
  }

  void ToArchivePath(const std::string& relative, std::string& path,
                     std::u16string& unicode_path) override {
    path = relative;
    for (char& c : path) {
      if (c == '/')
        c = kPathSeparator;
    }
    unicode_path.clear();
  }

  bool FromArchivePath(const std::string& path, const std::u16string& unicode_path,
                       std::string& relative) override {
    if (!unicode_path.empty())
      return Utf8FromUnicodePath(unicode_path, relative);
    relative = path;
    for (char& c : relative) {
      if (c == '/' || c == '\0')
        return false;  // would split a name or cut the path short
      if (c == kPathSeparator)
        c = '/';
    }
    return true;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace lzh
