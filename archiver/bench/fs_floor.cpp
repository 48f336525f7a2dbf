// The file system's own share of the archiver's "a", with no archiving at all: lists a tree folder
// by folder and reads every file in it whole, the way the archiver's "a" does (the folders one
// after the other on one thread, then the files in order on half as many readers as cores, at
// most four, each opened, read and closed). Under Wine every open, first read and close is a call
// into its server, so the figures are the floor under the DLL's time there; natively they are what
// the kernel costs. With a second folder, it also writes the tree there anew as the archiver's "x"
// must at the least, each file on one of as many threads as there are cores: a new file under a
// temporary name, its data, its times and attributes set and its move to its name made through the
// open handle, the close (the folders made first). --by-name closes the file first and then moves
// it by name, as a program must that moves only closed files; natively the two are the same.
//   fs_floor [--by-name] TREE [OUT]
// Prints "fs_floor: F folders, N files, B bytes; listed in X s, read in Y s[, written in Z s]".

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>  // and the clocks
#include <vector>

namespace {

#ifdef _WIN32
using Path = std::wstring;
constexpr wchar_t kSeparator = L'\\';

Path PathFromArgument(const char* text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  Path path(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, path.data(), n);
  path.resize(path.size() - 1);
  return path;
}

// Calls each(path, is folder, is file, size) for the items of folder, as the DLL lists a folder.
template <typename Each>
void ForEachItem(const Path& folder, Each each) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..")
      continue;
    bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    each(folder + kSeparator + name, is_folder && !is_link, !is_folder, size);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Opens the file as the DLL's readers do, reads it and closes it; the bytes read.
uint64_t ReadWhole(const Path& file, std::vector<char>& buffer) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return 0;
  uint64_t total = 0;
  DWORD got = 0;
  while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
    total += got;
  CloseHandle(h);
  return total;
}

bool MakeFolder(const Path& folder) {
  return CreateDirectoryW(folder.c_str(), nullptr) != 0;
}

// Moves the open file to target through its handle, replacing what is there.
bool MoveOpen(HANDLE h, const Path& target) {
  size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                                    sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, target.data(), name_bytes);
  return SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// The safe sequence of one extracted file: temporary name, data, times and attributes through
// the handle, the move to its name through the handle, close. by_name: the close, then one move
// by name, for a program that moves only closed files.
bool WriteSafely(const Path& temp, const Path& target, const char* data, uint64_t size,
                 bool by_name) {
  DWORD access = GENERIC_READ | GENERIC_WRITE | (by_name ? 0 : DELETE);
  HANDLE h = CreateFileW(temp.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  DWORD wrote = 0;
  bool ok = size == 0 || WriteFile(h, data, static_cast<DWORD>(size), &wrote, nullptr);
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.QuadPart = 130000000000000000LL;
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ok = SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) && ok;
  if (!by_name)
    ok = ok && MoveOpen(h, target);
  ok = CloseHandle(h) && ok;
  return ok && (!by_name || MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
}
#else
using Path = std::string;
constexpr char kSeparator = '/';

Path PathFromArgument(const char* text) {
  return text;
}

// Calls each(path, is folder, is file, size) for the items of folder, as the native tool lists one.
template <typename Each>
void ForEachItem(const Path& folder, Each each) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr)
    return;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat st;
    if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      each(folder + kSeparator + name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode),
           static_cast<uint64_t>(st.st_size));
  }
  closedir(dir);
}

uint64_t ReadWhole(const Path& file, std::vector<char>& buffer) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  uint64_t total = 0;
  ssize_t got = 0;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0)
    total += static_cast<uint64_t>(got);
  close(fd);
  return total;
}

bool MakeFolder(const Path& folder) {
  return mkdir(folder.c_str(), 0777) == 0;
}

// The system has no move through an open file: by_name changes nothing.
bool WriteSafely(const Path& temp, const Path& target, const char* data, uint64_t size,
                 bool by_name) {
  (void)by_name;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  struct timespec times[2] = {{1300000000, 0}, {1300000000, 0}};
  ok = futimens(fd, times) == 0 && ok;
  ok = close(fd) == 0 && ok;
  return ok && rename(temp.c_str(), target.c_str()) == 0;
}
#endif

// A folder's subfolders and files, with the files' sizes.
struct Listed {
  std::vector<Path> folders, files;
  std::vector<uint64_t> sizes;
};

Listed ListFolder(const Path& folder) {
  Listed listed;
  ForEachItem(folder, [&](Path path, bool is_folder, bool is_file, uint64_t size) {
    if (is_folder) {
      listed.folders.push_back(std::move(path));
    } else if (is_file) {
      listed.files.push_back(std::move(path));
      listed.sizes.push_back(size);
    }
  });
  return listed;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs job(i) for every i below count on threads threads, each taking the next i.
template <typename Job>
void OnThreads(size_t count, unsigned threads, Job job) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < count;)
        job(i);
    });
  }
  for (std::thread& t : pool)
    t.join();
}

}  // namespace

int main(int argc, char** argv) {
  bool by_name = argc > 1 && std::strcmp(argv[1], "--by-name") == 0;
  if (by_name) {
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fs_floor [--by-name] TREE [OUT]\n");
    return 2;
  }
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  const unsigned listers = 1, readers = std::min((cores + 1) / 2, 4u);

  // The listing, depth by depth, as the archiver lists the folders before it writes.
  auto start = std::chrono::steady_clock::now();
  const Path root = PathFromArgument(argv[1]);
  std::vector<Path> depth{root};
  std::vector<Path> all_folders;  // below the root, parents first
  std::vector<Path> files;        // in the order of the folders
  std::vector<uint64_t> sizes;
  size_t folders = 0;
  while (!depth.empty()) {
    std::vector<Listed> below(depth.size());
    OnThreads(depth.size(), listers, [&](size_t i) { below[i] = ListFolder(depth[i]); });
    folders += depth.size();
    std::vector<Path> deeper;
    for (Listed& b : below) {
      deeper.insert(deeper.end(), b.folders.begin(), b.folders.end());
      files.insert(files.end(), b.files.begin(), b.files.end());
      sizes.insert(sizes.end(), b.sizes.begin(), b.sizes.end());
    }
    all_folders.insert(all_folders.end(), deeper.begin(), deeper.end());
    depth = std::move(deeper);
  }
  const double listed = Since(start);

  start = std::chrono::steady_clock::now();
  std::atomic<uint64_t> bytes{0};
  OnThreads(files.size(), readers, [&](size_t i) {
    thread_local std::vector<char> buffer(1 << 20);
    bytes += ReadWhole(files[i], buffer);
  });
  const double read = Since(start);

  std::printf("fs_floor: %zu folders, %zu files, %llu bytes; listed in %.3f s, read in %.3f s",
              folders, files.size(), static_cast<unsigned long long>(bytes.load()), listed, read);
  if (argc == 3) {
    const Path out = PathFromArgument(argv[2]);
    uint64_t largest = 0;
    for (uint64_t size : sizes)
      largest = std::max(largest, size);
    std::vector<char> data(static_cast<size_t>(largest) + 1, 'x');
    std::atomic<size_t> failed{0};
    start = std::chrono::steady_clock::now();
    MakeFolder(out);
    for (const Path& folder : all_folders)
      failed += !MakeFolder(out + folder.substr(root.size()));
    OnThreads(files.size(), cores, [&](size_t i) {
      Path target = out + files[i].substr(root.size());
      Path temp = target.substr(0, target.rfind(kSeparator) + 1);
      for (char c : "~floor" + std::to_string(i) + ".tmp")
        temp += static_cast<Path::value_type>(c);
      failed += !WriteSafely(temp, target, data.data(), sizes[i], by_name);
    });
    std::printf(", written in %.3f s", Since(start));
    if (failed != 0)
      std::printf(" (%zu failed)", failed.load());
  }
  std::printf("\n");
  return 0;
}
