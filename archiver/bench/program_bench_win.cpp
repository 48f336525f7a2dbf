// The program itself under Wine, for the benchmark: the real kelvane.exe backing up a tree on its
// own schedule, timed and measured from outside, and the locked-file scan alone.
//   program_bench run KELVANE.EXE RUN-FOLDER SOURCE STORE
//     Writes RUN-FOLDER\Kelvane.ini with five jobs on SOURCE, all writing STORE\bench.lzh: the
//     first ("a") due in the next minute, the other four ("u", "a", "u", "a") in the minute after,
//     and starts kelvane.exe there. A backup starts when the caption turns to "benchを実行中！" or
//     when the one before it has ended, and ends when its job record bench.kvl is there; between
//     the two minutes the program is idle.
//     Prints "program_bench: private after start N KiB", "... after 1 backup N KiB", "... after 5
//     backups N KiB", "program_bench: peak working set N KiB" and per backup "program_bench: a|u
//     S s", then what went before the archiver's call (the locked-file scan) and the call itself,
//     from the moment its archive lock file is there to the moment it has gone.
//   program_bench scan SOURCE
//     Runs the locked-file scan over SOURCE with "*.*" three times each way, in turns: as the
//     program does it, and with each file opened and closed as a C runtime stream instead (the
//     way it was done before). Prints "program_bench: scan S s, as a stream T s" (the best).

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

// The program's file system has a ReplaceFile of its own.
#undef ReplaceFile

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/tests/footprint_win.h"
#include "backup/locked_scan.h"
#include "platform/file_system.h"
#include "platform/file_system_win.h"
#include "platform/platform_win.h"
#include "platform/text_win.h"

namespace {

constexpr wchar_t kTitle[] = L"bench";
constexpr int kBackups = 5;
constexpr DWORD kPollMs = 5;

std::string Cp932(const std::wstring& text) {
  return platform::Cp932FromWide(text, platform::Unmapped::kQuestionMark);
}

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One job of the settings file (its number is the slot plus one).
std::wstring Job(int slot, const std::wstring& source, const std::wstring& store, int minutes,
                 int update) {
  wchar_t time[8];
  swprintf(time, 8, L"%02d:%02d", minutes / 60 % 24, minutes % 60);
  std::wstring n = std::to_wstring(slot + 1);
  return L"Title" + n + L"=" + kTitle + L"\r\nComment" + n + L"=bench\r\nBackup" + n + L"=" +
         source + L"\r\nStore" + n + L"=" + store + L"\r\nWildName" + n + L"=*.*\r\nHour" + n +
         L"=" + time + L"\r\nStop" + n + L"=0\r\nUpdate" + n + L"=" + std::to_wstring(update) +
         L"\r\nWinEnd" + n + L"=0\r\nEvery" + n + L"=1/0000000\r\n\r\n";
}

bool WriteFileText(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr)
    return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

HWND MainWindowOf(DWORD process_id) {
  for (HWND w = FindWindowExW(nullptr, nullptr, L"KelvaneMainWClass", nullptr); w;
       w = FindWindowExW(nullptr, w, L"KelvaneMainWClass", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process_id)
      return w;
  }
  return nullptr;
}

// True while an archiver command holds the lock file of an archive in store, from the start of
// the DLL's "a" or "u" to its end.
bool LockHeld(const std::wstring& store) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((store + L"\\~lzhlock-*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  FindClose(find);
  return true;
}

std::wstring Caption(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// The private memory once the program has been idle for a while.
unsigned long IdlePrivateKib(HANDLE process) {
  Sleep(3000);
  return app_test::Measure(process).private_kib;
}

int RunProgram(const std::wstring& program, const std::wstring& run, const std::wstring& source,
               const std::wstring& store) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The first minute must leave time for the start; neither may be the re-arm minutes.
  int first = now.wHour * 60 + now.wMinute + (now.wSecond < 40 ? 1 : 2);
  if (first % 60 >= 54)
    first += 60 - first % 60;
  std::wstring ini = Job(0, source, store, first, 0);
  const int updates[kBackups] = {0, 1, 0, 1, 0};
  for (int slot = 1; slot < kBackups; ++slot)
    ini += Job(slot, source, store, first + 1, updates[slot]);
  std::wstring base = store + L"\\" + kTitle;
  for (const wchar_t* extension : {L".lzh", L".rst", L".kvl"})
    DeleteFileW((base + extension).c_str());
  if (!WriteFileText(run + L"\\Kelvane.ini", Cp932(ini))) {
    std::fprintf(stderr, "program_bench: cannot write the settings file\n");
    return 2;
  }
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, run.c_str(),
                      &startup, &info)) {
    std::fprintf(stderr, "program_bench: cannot start %s\n", Cp932(program).c_str());
    return 2;
  }
  HWND window = nullptr;
  for (int i = 0; i < 300 && window == nullptr; ++i) {
    Sleep(100);
    window = MainWindowOf(info.dwProcessId);
  }
  int status = 0;
  if (window == nullptr) {
    std::fprintf(stderr, "program_bench: no main window\n");
    status = 1;
  } else {
    std::printf("program_bench: private after start %lu KiB\n", IdlePrivateKib(info.hProcess));
    const std::wstring running = std::wstring(kTitle) + L"を実行中！";
    const std::wstring record = base + L".kvl";
    double start = 0, call_start = 0, call_end = 0;
    bool was_running = false;
    // The five backups come within four minutes of the start.
    const ULONGLONG deadline = GetTickCount64() + 4 * 60 * 1000;
    for (int done = 0; done < kBackups && status == 0;) {
      bool is_running = Caption(window) == running;
      if (is_running && !was_running && start == 0)
        start = Now();
      was_running = is_running;
      if (start != 0 && call_end == 0) {
        bool held = LockHeld(store);
        if (held && call_start == 0)
          call_start = Now();
        if (!held && call_start != 0)
          call_end = Now();
      }
      if (start != 0 && Exists(record)) {
        double end = Now();
        DeleteFileW(record.c_str());
        const char* verb = updates[done] == 0 ? "a" : "u";
        std::printf("program_bench: %s %.3f s\n", verb, end - start);
        if (call_end != 0) {
          std::printf("program_bench: %s before the call %.3f s\n", verb, call_start - start);
          std::printf("program_bench: %s call %.3f s\n", verb, call_end - call_start);
        }
        ++done;
        start = done == 1 ? 0 : end;  // the next one runs at once, in the same check
        call_start = call_end = 0;
        if (done == 1)
          std::printf("program_bench: private after 1 backup %lu KiB\n",
                      IdlePrivateKib(info.hProcess));
      }
      if (WaitForSingleObject(info.hProcess, kPollMs) != WAIT_TIMEOUT) {
        std::fprintf(stderr, "program_bench: kelvane.exe ended\n");
        status = 1;
      }
      if (GetTickCount64() > deadline) {
        std::fprintf(stderr, "program_bench: the backups did not all come\n");
        status = 1;
      }
    }
    if (status == 0) {
      std::printf("program_bench: private after %d backups %lu KiB\n", kBackups,
                  IdlePrivateKib(info.hProcess));
      PROCESS_MEMORY_COUNTERS memory = {};
      memory.cb = sizeof memory;
      GetProcessMemoryInfo(info.hProcess, &memory, sizeof memory);
      std::printf("program_bench: peak working set %lu KiB\n",
                  static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
    }
  }
  TerminateProcess(info.hProcess, 0);
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return status;
}

// The program's file system with the scan's open done as a C runtime stream.
class StreamOpen final : public platform::FileSystem {
 public:
  explicit StreamOpen(platform::FileSystem& real) : real_(real) {}
  uint32_t GetAttributes(const char* path) override { return real_.GetAttributes(path); }
  bool ListFolder(const char* search, size_t limit,
                  std::vector<platform::ListedEntry>& entries) override {
    return real_.ListFolder(search, limit, entries);
  }
  bool CanOpenForReading(const char* path) override {
    FILE* file = platform::OpenFile(path, "r");
    if (file == nullptr)
      return false;
    std::fclose(file);
    return true;
  }
  bool CreateFolder(const char* path) override { return real_.CreateFolder(path); }
  bool ReadFile(const char* path, std::string& contents) override {
    return real_.ReadFile(path, contents);
  }
  bool ReplaceFile(const char* path, const char* data, size_t size) override {
    return real_.ReplaceFile(path, data, size);
  }
  bool RenameFile(const char* from, const char* to) override { return real_.RenameFile(from, to); }
  bool GetCurrentFolder(char* buffer, int size) override {
    return real_.GetCurrentFolder(buffer, size);
  }

 private:
  platform::FileSystem& real_;
};

double TimeScan(const std::string& source) {
  LockedCount = 0;
  double start = Now();
  ScanLockedFiles(source.c_str(), "*.*");
  return Now() - start;
}

int RunScan(const std::wstring& source) {
  std::string folder = Cp932(source);
  platform::FileSystem& real = platform::CurrentFileSystem();
  StreamOpen streams(real);
  double best = 1e9, best_streams = 1e9;
  for (int round = 0; round < 3; ++round) {
    best = std::min(best, TimeScan(folder));
    platform::UseFileSystem(&streams);
    best_streams = std::min(best_streams, TimeScan(folder));
    platform::UseFileSystem(&real);
  }
  std::printf("program_bench: scan %.3f s, as a stream %.3f s\n", best, best_streams);
  return 0;
}

}  // namespace

int main() {
  platform::UseWindowsPlatform();
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr)
    return 2;
  std::wstring mode = count > 1 ? args[1] : L"";
  int status = 2;
  if (mode == L"run" && count == 6) {
    status = RunProgram(args[2], args[3], args[4], args[5]);
  } else if (mode == L"scan" && count == 3) {
    status = RunScan(args[2]);
  } else {
    std::fprintf(stderr,
                 "usage: program_bench run KELVANE.EXE RUN-FOLDER SOURCE STORE\n"
                 "       program_bench scan SOURCE\n");
  }
  LocalFree(args);
  std::fflush(stdout);
  return status;
}
