// Native stand-in for the Windows file functions, so that the portable core and its tests run on
// Linux. Paths keep their bytes; a backslash that is not the second byte of a Shift_JIS character
// is taken as the folder separator.

#include "platform/files.h"

#include "platform/shift_jis.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/wildcard/wildcard_match.h"

namespace platform {
namespace {

// Copies the path byte by byte, taking a double-byte character as one unit. So "a\b" becomes
// "a/b", while the bytes 0x95 0x5C pass through unchanged although the second one is a backslash.
std::string NativePath(const char* path) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    // Without the test of p[1], a lead byte that ends the string would take the NUL as its second
    // half, and the loop would run on past the end.
    if (IsShiftJisLeadByte(*p) && p[1] != 0) {
      out += static_cast<char>(*p);
      out += static_cast<char>(*++p);
    } else {
      out += *p == '\\' ? '/' : static_cast<char>(*p);
    }
  }
  return out;
}

}  // namespace

// Owned by the caller from OpenListing until CloseListing. The folder is kept because readdir
// gives bare names, and NextEntry needs a whole path to read the attributes.
struct FolderListing {
  DIR* dir;
  std::string folder;
  std::string pattern;
};

FILE* OpenFile(const char* path, const char* mode) {
  std::string native_mode;
  for (const char* m = mode; *m; ++m) {
    // The text-mode letter belongs to Windows and has no meaning here: "rt" is opened as "r".
    if (*m != 't')
      native_mode += *m;
  }
  return std::fopen(NativePath(path).c_str(), native_mode.c_str());
}

bool CanOpenForReading(const char* path) {
  int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

bool ReplaceFile(const char* from, const char* to) {
  std::string target = NativePath(to);
  if (std::rename(NativePath(from).c_str(), target.c_str()) != 0)
    return false;
  // Keeps the trailing slash: "/tmp/a.txt" gives "/tmp/", and a bare "a.txt" gives an empty
  // folder, opened as "." below. The folder is synced because the rename changes its entries, not
  // the file's data.
  std::string folder = target.substr(
      0, target.find_last_of('/') == std::string::npos ? 0 : target.find_last_of('/') + 1);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

bool RenameFile(const char* from, const char* to) {
  // A hard link fails where to exists, which rename would replace.
  std::string source = NativePath(from);
  std::string target = NativePath(to);
  if (source.empty() || target.empty() || ::link(source.c_str(), target.c_str()) != 0)
    return false;
  // Between link and unlink the file has both names. If the old one cannot be removed, the new one
  // is taken away again, so a failure leaves only the source.
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const char* path) {
  return std::remove(NativePath(path).c_str()) == 0;
}

uint32_t GetAttributes(const char* path) {
  struct stat st;
  std::string native = NativePath(path);
  if (native.empty() || ::stat(native.c_str(), &st) != 0)
    return kInvalidAttributes;
  uint32_t attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
  // Looks at the owner's write bit alone, not at what this process may do: mode 0444 counts as
  // read-only. A folder can carry the bit too.
  if ((st.st_mode & S_IWUSR) == 0)
    attributes |= kAttributeReadOnly;
  return attributes;
}

bool CreateFolder(const char* path) {
  return ::mkdir(NativePath(path).c_str(), 0777) == 0;
}

bool GetCurrentFolder(char* buffer, int size) {
  if (size <= 0)
    return false;
  // getcwd counts the NUL in size and fails when the path does not fit. The buffer's contents are
  // then undefined, hence the explicit empty string.
  if (::getcwd(buffer, static_cast<size_t>(size)) == nullptr) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

FolderListing* OpenListing(const char* search, ListedEntry* first) {
  std::string native = NativePath(search);
  size_t slash = native.find_last_of('/');
  auto* listing = new FolderListing;
  listing->folder = slash == std::string::npos ? "." : native.substr(0, slash);
  listing->pattern = slash == std::string::npos ? native : native.substr(slash + 1);
  listing->dir = ::opendir(listing->folder.empty() ? "/" : listing->folder.c_str());
  // The null test must come first, since NextEntry reads from dir. CloseListing accepts a listing
  // whose dir was never opened.
  if (listing->dir == nullptr || !NextEntry(listing, first)) {
    CloseListing(listing);
    return nullptr;
  }
  return listing;
}

bool NextEntry(FolderListing* listing, ListedEntry* entry) {
  while (dirent* d = ::readdir(listing->dir)) {
    if (!MatchesWildcard(listing->pattern, d->d_name, NameEncoding::kCp932))
      continue;
    size_t length = std::strlen(d->d_name);
    // A name that is too long is skipped, not cut, because a cut name would stand for another
    // file.
    if (length >= sizeof entry->name)
      continue;
    std::memcpy(entry->name, d->d_name, length + 1);
    std::string full = listing->folder + "/" + d->d_name;
    entry->attributes = GetAttributes(full.c_str());
    // stat can fail for a name that readdir gave, such as a dangling symbolic link. The entry is
    // still listed, as a plain file.
    if (entry->attributes == kInvalidAttributes)
      entry->attributes = kAttributeArchive;
    return true;
  }
  return false;
}

void CloseListing(FolderListing* listing) {
  if (listing == nullptr)
    return;
  if (listing->dir)
    ::closedir(listing->dir);
  delete listing;
}

}  // namespace platform
