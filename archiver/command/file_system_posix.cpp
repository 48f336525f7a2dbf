// The file system of the native build: paths are the system's own bytes with '/'.

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archiver/command/file_system.h"
#include "archiver/format/member.h"
#include "platform/shift_jis.h"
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

// Reads one UTF-8 character at text[at]; false (at moved past one byte) when the bytes there are
// not one.
bool NextUtf8(const std::string& text, size_t& at, uint32_t& c) {
  uint8_t b = static_cast<uint8_t>(text[at++]);
  int more = b < 0x80                ? 0
             : b >= 0xC2 && b < 0xE0 ? 1
             : b >= 0xE0 && b < 0xF0 ? 2
             : b >= 0xF0 && b < 0xF5 ? 3
                                     : -1;
  if (more < 0)
    return false;
  c = more == 0 ? b : b & (0x3F >> more);
  size_t start = at;
  for (int i = 0; i < more; ++i) {
    if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) {
      at = start;
      return false;
    }
    c = (c << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
  }
  static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    at = start;
    return false;
  }
  return true;
}

bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    uint32_t c = 0;
    if (!NextUtf8(text, at, c))
      return false;
  }
  return true;
}

// One conversion direction of iconv, opened once per thread (an iconv_t is not to be shared).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1))
      iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // All of in, or false when a character has no form in the target or in is not valid.
  bool Convert(const std::string& in, std::string& out) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(in.size() * 4 + 8, '\0');
    char* source = const_cast<char*>(in.data());
    size_t source_left = in.size();
    char* target = buffer.data();
    size_t target_left = buffer.size();
    if (iconv(cd_, &source, &source_left, &target, &target_left) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &target, &target_left) == static_cast<size_t>(-1)) {
      return false;
    }
    out.assign(buffer.data(), buffer.size() - target_left);
    return true;
  }

 private:
  iconv_t cd_;
};

// One name, UTF-8 to Shift_JIS (code page 932, as Windows has it). A character without a form
// there becomes '_' and makes mapped false, as the DLL does.
std::string ShiftJisName(const std::string& name, bool& mapped) {
  if (IsAscii(name))
    return name;
  thread_local Converter to_932("CP932", "UTF-8");
  thread_local Converter from_932("UTF-8", "CP932");
  std::string out;
  if (to_932.Convert(name, out))
    return out;
  // A name that is no UTF-8 but Shift_JIS already (left by an older system) is kept as it is.
  if (!IsUtf8(name) && from_932.Convert(name, out))
    return name;
  mapped = false;
  out.clear();
  for (size_t at = 0; at < name.size();) {
    size_t start = at;
    uint32_t c = 0;
    std::string one;
    if (NextUtf8(name, at, c) && to_932.Convert(name.substr(start, at - start), one)) {
      out += one;
    } else {
      out += '_';
    }
  }
  return out;
}

// One stored name as UTF-8: Shift_JIS as labelled; bytes that are no Shift_JIS but UTF-8 (an
// archive of a tool that stores UTF-8 under the label) as they are; anything else with '?' for
// what cannot be read.
std::string Utf8Name(const std::string& name) {
  if (IsAscii(name))
    return name;
  thread_local Converter from_932("UTF-8", "CP932");
  std::string out;
  if (from_932.Convert(name, out))
    return out;
  if (IsUtf8(name))
    return name;
  out.clear();
  for (size_t at = 0; at < name.size();) {
    size_t length =
        platform::IsShiftJisLeadByte(static_cast<uint8_t>(name[at])) && at + 1 < name.size() ? 2
                                                                                             : 1;
    std::string one;
    out += from_932.Convert(name.substr(at, length), one) ? one : "?";
    at += length;
  }
  return out;
}

void AppendUtf16(std::u16string& out, uint32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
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

  // Names are stored in Shift_JIS, the code page the header labels them with, and a path with a
  // name that has no Shift_JIS form gets its UTF-16 form too, as the DLL writes them.
  void ToArchivePath(const std::string& relative, std::string& path,
                     std::u16string& unicode_path) override {
    path.clear();
    unicode_path.clear();
    if (IsAscii(relative)) {
      path = relative;
      for (char& c : path) {
        if (c == '/')
          c = kPathSeparator;
      }
      return;
    }
    bool mapped = true;
    std::u16string full;
    size_t start = 0;
    while (start <= relative.size()) {
      size_t end = relative.find('/', start);
      if (end == std::string::npos)
        end = relative.size();
      std::string name = relative.substr(start, end - start);
      if (start > 0) {
        path += kPathSeparator;
        full += kUnicodeSeparator;
      }
      path += ShiftJisName(name, mapped);
      for (size_t at = 0; at < name.size();) {
        uint32_t c = 0xFFFD;
        if (!NextUtf8(name, at, c))
          c = 0xFFFD;
        AppendUtf16(full, c);
      }
      start = end + 1;
    }
    if (!mapped)
      unicode_path = full;
  }

  bool FromArchivePath(const std::string& path, const std::u16string& unicode_path,
                       std::string& relative) override {
    if (!unicode_path.empty())
      return Utf8FromUnicodePath(unicode_path, relative);
    for (char c : path) {
      if (c == '/' || c == '\0')
        return false;  // would split a name or cut the path short
    }
    relative.clear();
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(kPathSeparator, start);
      if (end == std::string::npos)
        end = path.size();
      if (start > 0)
        relative += '/';
      relative += Utf8Name(path.substr(start, end - start));
      start = end + 1;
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
