#include "archiver/dll/file_system_win.h"

#include <windows.h>

#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "archiver/format/member.h"
#include "platform/file_flush.h"
#include "platform/text_win.h"

namespace unlha32 {
namespace {

// CreateDirectoryW refuses paths over MAX_PATH - 12 characters, the other calls over MAX_PATH - 1.
constexpr size_t kLongPath = MAX_PATH - 12;
constexpr size_t kLongestPath = 32767;  // UTF-16 units of a \\?\ path
constexpr size_t kLongestName = 255;    // UTF-16 units of one name
// How long a new archive waits for readers of the old one: 100 pauses of 100 ms.
constexpr int kReplaceAttempts = 100;
constexpr DWORD kReplacePauseMs = 100;
constexpr uint16_t kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                    FILE_ATTRIBUTE_ARCHIVE;

uint64_t FromFiletime(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

lzh::FileInfo MakeInfo(DWORD attributes, DWORD size_high, DWORD size_low, const FILETIME& created,
                       const FILETIME& accessed, const FILETIME& written) {
  lzh::FileInfo info;
  info.is_directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.size = info.is_directory ? 0 : (static_cast<uint64_t>(size_high) << 32) | size_low;
  info.creation_filetime = FromFiletime(created);
  info.access_filetime = FromFiletime(accessed);
  info.write_filetime = FromFiletime(written);
  info.mtime = lzh::UnixFromFiletime(info.write_filetime);
  info.attributes = static_cast<uint16_t>(attributes & kDosAttributes);
  return info;
}

// The attributes an extracted file or folder is given: the archive's DOS bits, or "normal".
DWORD AttributesOf(const lzh::FileInfo& info) {
  DWORD attributes = info.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Sets the times and the attributes through an open handle (with FILE_WRITE_ATTRIBUTES), in one
// call; a time of 0 is left as it is.
bool SetBasicInfo(HANDLE file, const lzh::FileInfo& info, DWORD attributes) {
  FILE_BASIC_INFO basic = {};
  basic.CreationTime.QuadPart = static_cast<LONGLONG>(info.creation_filetime);
  basic.LastAccessTime.QuadPart = static_cast<LONGLONG>(info.access_filetime);
  basic.LastWriteTime.QuadPart = static_cast<LONGLONG>(
      info.write_filetime != 0 ? info.write_filetime : lzh::FiletimeFromUnix(info.mtime));
  basic.FileAttributes = attributes;
  return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Junctions and folder symbolic links are not followed: they can loop, and what they lead to is
// backed up where it really lives.
bool IsLinkedFolder(const WIN32_FIND_DATAW& data) {
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  return data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT ||
         data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

bool IsDeviceName(const std::wstring& name) {
  std::wstring stem = name.substr(0, name.find(L'.'));
  for (wchar_t& c : stem) {
    c = static_cast<wchar_t>(towupper(c));
  }
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (stem == device) {
      return true;
    }
  }
  bool numbered =
      stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
  return numbered && stem[3] >= L'1' && stem[3] <= L'9';
}

// One name of an extracted path: nothing that climbs out, names a stream or a device, or that
// Windows would silently change (a trailing dot or space).
bool IsSafeComponent(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") {
    return false;
  }
  for (wchar_t c : name) {
    if (c < 0x20 || std::wcschr(L"<>:\"/\\|?*", c) != nullptr) {
      return false;
    }
  }
  if (name.back() == L'.' || name.back() == L' ') {
    return false;
  }
  return !IsDeviceName(name);
}

bool AppendComponent(const std::wstring& name, std::wstring& relative) {
  if (!IsSafeComponent(name)) {
    return false;
  }
  if (!relative.empty()) {
    relative += L'\\';
  }
  relative += name;
  return true;
}

// The system handle under a C runtime stream.
HANDLE HandleOf(FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A stream over an open handle, which it then owns; null (the handle closed) when none can be made.
FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(fd, mode);
  if (file == nullptr) {
    _close(fd);
  }
  return file;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An exclusive lock on the hold byte (lzh::kHoldOffset) for as long as the handle is open. Wine
// keeps it as an fcntl lock of its server on the Unix file, where the native build's holds and
// another Wine server's meet it. busy, when given, tells that another holds it.
bool Hold(HANDLE file, bool* busy = nullptr) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(lzh::kHoldOffset);
  at.OffsetHigh = static_cast<DWORD>(lzh::kHoldOffset >> 32);
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return true;
  }
  if (busy != nullptr) {
    DWORD error = GetLastError();
    *busy = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
  }
  return false;
}

// Opens what the last name of path is itself (a link is not followed where the system can tell).
HANDLE OpenItself(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::wstring FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  path.resize(length < path.size() ? length : 0);
  return path;
}

// True when the open file is the one that path names itself, not one that a link there leads to.
// Windows opens a link itself (a reparse point); Wine opens what a Unix link leads to, and tells
// only in the handle's final path, which is the file's real place.
bool NamesItself(HANDLE file, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  size_t cut = full.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut + 1 >= full.size()) {
    return false;
  }
  std::wstring folder = full.substr(0, cut == 2 && full[1] == L':' ? cut + 1 : cut);
  HANDLE dir = OpenItself(folder, FILE_READ_ATTRIBUTES);
  if (dir == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::wstring expected = FinalPath(dir);
  CloseHandle(dir);
  std::wstring actual = FinalPath(file);
  if (expected.empty() || actual.empty()) {
    return false;
  }
  if (expected.back() != L'\\') {
    expected += L'\\';
  }
  expected += full.substr(cut + 1);
  return CompareStringOrdinal(expected.c_str(), -1, actual.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The number that tells an open file from every other on its volume. Asked of the file alone:
// GetFileInformationByHandle also asks for the volume's serial number, which under Wine is a
// round trip to its mount manager, several times the cost of the open itself.
bool FileNumber(HANDLE file, LONGLONG& number) {
  IO_STATUS_BLOCK status;
  FILE_INTERNAL_INFORMATION info;
  if (NtQueryInformationFile(file, &status, &info, sizeof info, FileInternalInformation) < 0) {
    return false;
  }
  number = info.IndexNumber.QuadPart;
  return true;
}

// True when path still names the file open at file (not removed or replaced since it was opened).
// Both are opened through the same path, so they are on one volume.
bool StillNamed(HANDLE file, const std::wstring& path) {
  HANDLE named = OpenItself(path, FILE_READ_ATTRIBUTES);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  LONGLONG a = 0, b = 0;
  bool same = FileNumber(file, a) && FileNumber(named, b) && a == b;
  CloseHandle(named);
  return same;
}

// True while the open file has a name: it was not removed since it was opened.
bool HasName(HANDLE file) {
  FILE_STANDARD_INFO info;
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         info.NumberOfLinks > 0 && !info.DeletePending;
}

// Deletes the open file itself, never what its name may lead to by then.
bool DeleteOpen(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// A new file for reading and writing, only when nothing has its name yet (a link at the name
// counts as taken), and held (see Hold). Shared for reading, and for the final move while it is
// still open, which it may also make itself; nobody rewrites it while it is used.
FILE* CreateNew(const std::string& path) {
  std::wstring wide = WindowsPath(path);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  // A removal of leftovers elsewhere may have taken it between the creation and the hold. Here
  // its open needs write sharing, which this handle denies; from another Wine server or a native
  // writer, where only the hold counts, it removes the name. So the file needs only to have a
  // name still, which its own handle tells without another open.
  if (!Hold(file) || !HasName(file)) {
    CloseHandle(file);
    return nullptr;
  }
  return StreamOf(file, _O_BINARY, "w+b");
}

// An existing file for reading, shared as _wfopen(path, L"rb") shares it, so that a program that
// holds it without sharing keeps it out just the same. Wine's _wfopen holds the C runtime's one
// stream lock while it waits for its server to open the file, so the threads of a backup opened
// their files one at a time; the handle is opened here and given its stream afterwards.
FILE* OpenForReading(const std::string& path) {
  return StreamOf(
      CreateFileW(WindowsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
      _O_BINARY | _O_RDONLY, "rb");
}

// Makes a new folder and opens it for setting its times and attributes, in one call: the
// creation itself hands over the handle that CreateDirectoryW closes at once.
HANDLE NewFolder(const std::wstring& path) {
  UNICODE_STRING name;
  if (!RtlDosPathNameToNtPathName_U(path.c_str(), &name, nullptr, nullptr)) {
    return INVALID_HANDLE_VALUE;
  }
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE folder = nullptr;
  NTSTATUS result = NtCreateFile(&folder, FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, &attributes, &status,
                                 nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_CREATE,
                                 FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  RtlFreeUnicodeString(&name);
  return result >= 0 ? folder : INVALID_HANDLE_VALUE;
}

// Folders made in this command, kept open (shared for everything) until their times are set or
// the command ends: a restore sets every folder's times once its files are in, and by name that
// is an open and a close more for each. Made on the reading thread, set on the workers.
class MadeFolders {
 public:
  // Keeps folder, or closes it when enough are kept already.
  void Keep(const std::wstring& path, HANDLE folder) {
    AcquireSRWLockExclusive(&lock_);
    bool kept = open_.size() < kMostKept && open_.emplace(path, folder).second;
    ReleaseSRWLockExclusive(&lock_);
    if (!kept) {
      CloseHandle(folder);
    }
  }
  // The kept handle of the folder at path, which the caller then closes; null when none is kept.
  HANDLE Take(const std::wstring& path) {
    AcquireSRWLockExclusive(&lock_);
    HANDLE folder = nullptr;
    auto found = open_.find(path);
    if (found != open_.end()) {
      folder = found->second;
      open_.erase(found);
    }
    ReleaseSRWLockExclusive(&lock_);
    return folder;
  }
  // Also gives back the table's own memory, which came from the command's heap.
  void CloseAll() {
    std::unordered_map<std::wstring, HANDLE> open;
    AcquireSRWLockExclusive(&lock_);
    open.swap(open_);
    ReleaseSRWLockExclusive(&lock_);
    for (const auto& [path, folder] : open) {
      CloseHandle(folder);
    }
  }

 private:
  static constexpr size_t kMostKept = 4096;
  SRWLOCK lock_ = SRWLOCK_INIT;
  std::unordered_map<std::wstring, HANDLE> open_;
};

MadeFolders g_made_folders;

class WindowsFileSystemImpl : public lzh::FileSystem {
 public:
  char separator() const override { return '\\'; }
  bool IsSeparator(char c) const override { return c == '\\' || c == '/'; }

  bool ListFolder(const std::string& folder, std::vector<lzh::FolderItem>& items) override {
    items.clear();
    std::string pattern = folder;
    if (!pattern.empty() && !IsSeparator(pattern.back())) {
      pattern += '\\';
    }
    pattern += '*';
    // The basic form leaves out the 8.3 names, which nothing here uses, and the large fetch reads
    // a folder in fewer calls.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(WindowsPath(pattern).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
      return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
      if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0 ||
          IsLinkedFolder(data)) {
        continue;
      }
      lzh::FolderItem item;
      item.name = platform::Utf8FromWide(data.cFileName, platform::Invalid::kReplace);
      item.info = MakeInfo(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                           data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime);
      items.push_back(std::move(item));
    } while (FindNextFileW(find, &data));
    bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    return complete;
  }

  bool Stat(const std::string& path, lzh::FileInfo& info) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WindowsPath(path).c_str(), GetFileExInfoStandard, &data)) {
      return false;
    }
    info = MakeInfo(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                    data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime);
    return true;
  }

  // Folders are told from folder links by their attributes (Windows and Wine both mark a linked
  // folder as a reparse point); a file's identity comes from its handle.
  bool Identify(const std::string& path, lzh::FileInfo& info) override {
    std::wstring wide = WindowsPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      return false;
    }
    info = MakeInfo(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                    data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime);
    info.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (info.is_link || info.is_directory) {
      return true;
    }
    HANDLE file = OpenItself(wide, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) {
      return true;  // there, but not to be opened now: what the attributes said stands
    }
    BY_HANDLE_FILE_INFORMATION handle;
    if (GetFileInformationByHandle(file, &handle)) {
      info = MakeInfo(handle.dwFileAttributes, handle.nFileSizeHigh, handle.nFileSizeLow,
                      handle.ftCreationTime, handle.ftLastAccessTime, handle.ftLastWriteTime);
      info.device = handle.dwVolumeSerialNumber;
      info.file_id = (static_cast<uint64_t>(handle.nFileIndexHigh) << 32) | handle.nFileIndexLow;
    }
    info.is_link = !NamesItself(file, wide);
    CloseHandle(file);
    return true;
  }

  FILE* Open(const std::string& path, const char* mode) override {
    if (std::strchr(mode, 'x') != nullptr) {
      return CreateNew(path);
    }
    if (std::strcmp(mode, "rb") == 0) {
      return OpenForReading(path);
    }
    std::wstring wide_mode;
    for (const char* m = mode; *m != '\0'; ++m) {
      wide_mode += static_cast<wchar_t>(*m);
    }
    return _wfopen(WindowsPath(path).c_str(), wide_mode.c_str());
  }

  bool Flush(FILE* file) override { return platform::FlushFile(file); }

  // An archive that a reader has open cannot be replaced until the reader closes it: the move is
  // tried again for a while, so that a reader that finishes soon does not cost the new archive.
  bool Replace(const std::string& from, const std::string& to) override {
    std::wstring source = WindowsPath(from), target = WindowsPath(to);
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
      }
      DWORD error = GetLastError();
      bool in_use = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
      if (!in_use || attempt >= kReplaceAttempts) {
        return false;
      }
      Sleep(kReplacePauseMs);
    }
  }

  bool PlaceNew(const std::string& from, const std::string& to) override {
    return MoveFileExW(WindowsPath(from).c_str(), WindowsPath(to).c_str(),
                       MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool Move(const std::string& from, const std::string& to) override {
    return MoveFileExW(WindowsPath(from).c_str(), WindowsPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
  }

  bool Remove(const std::string& path) override {
    std::wstring wide = WindowsPath(path);
    if (DeleteFileW(wide.c_str())) {
      return true;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           RemoveDirectoryW(wide.c_str()) != 0;
  }

  bool RemoveIfUnheld(const std::string& path) override {
    std::wstring wide = WindowsPath(path);
    HANDLE file = OpenItself(wide, GENERIC_READ | GENERIC_WRITE | DELETE);
    if (file == INVALID_HANDLE_VALUE) {
      return false;  // gone, or open in a way that keeps it (a running writer here)
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool removed = GetFileInformationByHandle(file, &info) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   NamesItself(file, wide) && Hold(file) && DeleteOpen(file);
    CloseHandle(file);
    return removed;
  }

  bool MakeFolder(const std::string& path) override {
    std::wstring wide = WindowsPath(path);
    HANDLE folder = NewFolder(wide);
    if (folder != INVALID_HANDLE_VALUE) {
      g_made_folders.Keep(wide, folder);
      return true;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool SetInfo(const std::string& path, const lzh::FileInfo& info) override {
    std::wstring wide = WindowsPath(path);
    HANDLE file = g_made_folders.Take(wide);
    if (file == nullptr) {
      // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
      file = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
      return false;
    }
    bool ok = SetBasicInfo(file, info, AttributesOf(info));
    CloseHandle(file);
    return ok;
  }

  bool SetOpenFileInfo(FILE* stream, const lzh::FileInfo& info) override {
    HANDLE file = HandleOf(stream);
    DWORD attributes = AttributesOf(info);
    if (file == INVALID_HANDLE_VALUE || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return false;
    }
    return SetBasicInfo(file, info, attributes);
  }

  // One rename request through the handle; MoveFileExW by name would open the file again first.
  bool MoveOpenFile(FILE* stream, const std::string& to) override {
    HANDLE file = HandleOf(stream);
    std::wstring target = WindowsPath(to);
    if (file == INVALID_HANDLE_VALUE || target.empty()) {
      return false;
    }
    // The name's length is given, but Wine reads it up to a terminating zero as well.
    size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                                      sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(rename->FileName, target.data(), name_bytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
  }

  // Another program's handle without FILE_SHARE_DELETE (or without read sharing) keeps this open
  // from succeeding, and so keeps the file from being read or replaced here.
  bool HeldByAnother(const std::string& path) override {
    HANDLE file = CreateFileW(WindowsPath(path).c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return false;
    }
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  }

  // A hold on the lock file (see Hold), which other handles in this process cannot take either.
  // Unlock deletes the file while still holding it, so a run that opened it just then finds,
  // once it has the hold, that the name now leads elsewhere, and tries again.
  bool Lock(const std::string& path, intptr_t& handle, bool& busy) override {
    std::wstring wide = WindowsPath(path);
    busy = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
      HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        // A lock file that is being deleted refuses with "access denied" for a moment.
        busy = GetLastError() == ERROR_ACCESS_DENIED &&
               GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
        return false;
      }
      if (!Hold(file, &busy)) {
        CloseHandle(file);
        return false;
      }
      if (StillNamed(file, wide)) {
        handle = reinterpret_cast<intptr_t>(file);
        return true;
      }
      CloseHandle(file);
    }
    busy = true;
    return false;
  }

  void Unlock(const std::string&, intptr_t handle) override {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    DeleteOpen(file);
    CloseHandle(file);
  }

  uint32_t ProcessId() override { return GetCurrentProcessId(); }

  // The \\?\ form of the whole path at most 32,767 UTF-16 units (what the system's path strings
  // hold), each name at most 255.
  bool PathFits(const std::string& path) override {
    std::wstring wide = WindowsPath(path);
    size_t prefix = wide.compare(0, 4, L"\\\\?\\") == 0 ? 0 : 4;
    if (wide.size() + prefix > kLongestPath) {
      return false;
    }
    size_t name = 0;
    for (wchar_t c : wide) {
      name = c == L'\\' || c == L'/' ? 0 : name + 1;
      if (name > kLongestName) {
        return false;
      }
    }
    return true;
  }

  void ToArchivePath(const std::string& relative, std::string& path,
                     std::u16string& unicode_path) override {
    path.clear();
    unicode_path.clear();
    std::wstring wide = platform::WideFromUtf8(relative, platform::Invalid::kReplace);
    std::u16string full;
    bool all_mapped = true;
    size_t start = 0;
    while (start <= wide.size()) {
      size_t end = wide.find_first_of(L"\\/", start);
      if (end == std::wstring::npos) {
        end = wide.size();
      }
      std::wstring name = wide.substr(start, end - start);
      start = end + 1;
      if (name.empty()) {
        continue;
      }
      bool mapped = true;
      std::string narrow = platform::Cp932FromWide(name, platform::Unmapped::kUnderscore, &mapped);
      all_mapped = all_mapped && mapped;
      if (!path.empty()) {
        path += lzh::kPathSeparator;
        full += lzh::kUnicodeSeparator;
      }
      path += narrow;
      full.append(name.begin(), name.end());
    }
    if (!all_mapped) {
      unicode_path = full;
    }
  }

  bool FromArchivePath(const std::string& path, const std::u16string& unicode_path,
                       std::string& relative) override {
    std::wstring result;
    if (!unicode_path.empty()) {
      std::wstring wide(unicode_path.begin(), unicode_path.end());
      size_t start = 0;
      while (start <= wide.size()) {
        size_t end = wide.find(static_cast<wchar_t>(lzh::kUnicodeSeparator), start);
        if (end == std::wstring::npos) {
          end = wide.size();
        }
        if (end > start && !AppendComponent(wide.substr(start, end - start), result)) {
          return false;
        }
        start = end + 1;
      }
    } else {
      size_t start = 0;
      while (start <= path.size()) {
        size_t end = path.find(lzh::kPathSeparator, start);
        if (end == std::string::npos) {
          end = path.size();
        }
        if (end > start) {
          std::string bytes = path.substr(start, end - start);
          std::wstring name;
          // A name that is not valid code page 932 is still restored, with its odd bytes replaced.
          if (!platform::WideFromCp932(bytes, platform::Invalid::kRefuse, name)) {
            name = platform::WideFromCp932(bytes, platform::Invalid::kReplace);
          }
          if (!AppendComponent(name, result)) {
            return false;
          }
        }
        start = end + 1;
      }
    }
    if (result.empty()) {
      return false;
    }
    relative = platform::Utf8FromWide(result, platform::Invalid::kReplace);
    return true;
  }
};

}  // namespace

std::wstring WindowsPath(const std::string& path) {
  std::wstring wide = platform::WideFromUtf8(path, platform::Invalid::kReplace);
  if (wide.size() < kLongPath || wide.compare(0, 4, L"\\\\?\\") == 0) {
    return wide;
  }
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return wide;
  }
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (full.compare(0, 2, L"\\\\") == 0) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

lzh::FileSystem& WindowsFileSystem() {
  static WindowsFileSystemImpl file_system;
  return file_system;
}

void CloseMadeFolders() {
  g_made_folders.CloseAll();
}

}  // namespace unlha32
