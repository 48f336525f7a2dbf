// The file system's own share of the archiver's "a", with no archiving at all: lists a tree folder
// by folder and reads every file in it whole, the way the archiver's "a" does (the folders of one
// depth on one thread per core, then the files in order on half as many readers, each opened,
// read and closed). Under Wine every open, first read and close is a call into its server, so
// the figures are the floor under the DLL's time there; natively they are what the kernel costs.
//   fs_floor TREE
// Prints "fs_floor: F folders, N files, B bytes; listed in X s, read in Y s".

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
#include <cstdio>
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

// Calls each(path, is folder, is file) for the items of folder, as the DLL lists a folder.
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
    each(folder + kSeparator + name, is_folder && !is_link, !is_folder);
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
#else
using Path = std::string;
constexpr char kSeparator = '/';

Path PathFromArgument(const char* text) {
  return text;
}

// Calls each(path, is folder, is file) for the items of folder, as the native tool lists one.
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
      each(folder + kSeparator + name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode));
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
#endif

// A folder's subfolders and files.
struct Listed {
  std::vector<Path> folders, files;
};

Listed ListFolder(const Path& folder) {
  Listed listed;
  ForEachItem(folder, [&](Path path, bool is_folder, bool is_file) {
    if (is_folder)
      listed.folders.push_back(std::move(path));
    else if (is_file)
      listed.files.push_back(std::move(path));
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: fs_floor TREE\n");
    return 2;
  }
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  const unsigned readers = (cores + 1) / 2;

  // The listing, depth by depth, as the archiver lists the folders before it writes.
  auto start = std::chrono::steady_clock::now();
  std::vector<Path> depth{PathFromArgument(argv[1])};
  size_t folders = 0;
  std::vector<Path> files;  // in the order of the folders
  while (!depth.empty()) {
    std::vector<Listed> below(depth.size());
    OnThreads(depth.size(), cores, [&](size_t i) { below[i] = ListFolder(depth[i]); });
    folders += depth.size();
    std::vector<Path> deeper;
    for (Listed& b : below) {
      deeper.insert(deeper.end(), b.folders.begin(), b.folders.end());
      files.insert(files.end(), b.files.begin(), b.files.end());
    }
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

  std::printf("fs_floor: %zu folders, %zu files, %llu bytes; listed in %.3f s, read in %.3f s\n",
              folders, files.size(), static_cast<unsigned long long>(bytes.load()), listed, read);
  return 0;
}
