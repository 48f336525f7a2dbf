// Drives UNLHA32.dll from the command line, for the benchmark under Wine: loads the DLL beside
// the executable, binds ordinal 1 and runs one command line with it, as the program does.
//   dll_driver [-w | -m] [-n COUNT] a -d1r1 "Z:\out.lzh" "Z:\tree\" *.*
// The words after the switches are joined back into one command line (quoted where they hold a
// space) and passed in code page 932. -w gives the call an owner window, as the program's own
// calls have, so that the message loop and the progress window are part of what is measured;
// -m makes that window a minimised one on the taskbar, as the program's main window is.
// -n makes the same call COUNT times in this one process, and prints the process's private memory
// before the first call and after each one, to show what the DLL keeps between commands.
// Prints the DLL's text and the process's wall and CPU times to stderr (for the last call); the
// exit status is the DLL's result, 0 on success and 1 when it returned anything else.

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/archiver_win.h"
#include "platform/text_win.h"

namespace {

std::string Cp932(const std::wstring& text) {
  return platform::Cp932FromWide(text, platform::Unmapped::kQuestionMark);
}

double Seconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) / 1e7;
}

// The process's private memory in KiB (under Wine, its anonymous resident pages).
unsigned long PrivateKib() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    return 0;
  }
  SIZE_T bytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  return static_cast<unsigned long>(bytes / 1024);
}

HWND MakeOwner() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DllDriverOwner";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"dll_driver", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) {
    return 2;
  }
  int first = 1;
  bool owned = false, minimised = false;
  int calls = 1;
  for (;;) {
    if (first < count && std::wstring(args[first]) == L"-w") {
      owned = true;
      ++first;
    } else if (first < count && std::wstring(args[first]) == L"-m") {
      owned = minimised = true;
      ++first;
    } else if (first + 1 < count && std::wstring(args[first]) == L"-n") {
      calls = std::max(1, static_cast<int>(std::wcstol(args[first + 1], nullptr, 10)));
      first += 2;
    } else {
      break;
    }
  }
  std::wstring line;
  for (int i = first; i < count; ++i) {
    std::wstring word = args[i];
    if (!line.empty()) {
      line += L' ';
    }
    bool quote = word.empty() || word.find_first_of(L" \t") != std::wstring::npos;
    line += quote ? L"\"" + word + L"\"" : word;
  }
  LocalFree(args);
  if (line.empty()) {
    std::fprintf(stderr, "usage: dll_driver [-w | -m] [-n COUNT] <archiver command line>\n");
    return 2;
  }
  // Bound as the program binds it: from this program's own folder, by ordinal.
  if (!BindArchiver()) {
    std::fprintf(stderr, "dll_driver: UNLHA32.dll or one of its ordinals not found\n");
    return 2;
  }
  HWND owner = owned ? MakeOwner() : nullptr;
  if (minimised) {
    ShowWindow(owner, SW_SHOWMINNOACTIVE);  // as the program's main window lives
  }
  static char output[65536];
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  std::string command = Cp932(line);
  int result = 0;
  if (calls > 1) {
    std::fprintf(stderr, "dll_driver: before the first call, private %lu KiB\n", PrivateKib());
  }
  for (int call = 1; call <= calls; ++call) {
    QueryPerformanceCounter(&start);
    result = ArchiverCommand(owner, command.c_str(), output, sizeof output);
    QueryPerformanceCounter(&end);
    if (calls > 1) {
      std::fprintf(stderr, "dll_driver: after call %d, private %lu KiB\n", call, PrivateKib());
    }
  }
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  std::fprintf(stderr, "%s", output);
  std::fprintf(stderr, "dll_driver: result 0x%x, %.3f s wall, %.3f s user, %.3f s system\n",
               static_cast<unsigned>(result),
               static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
               Seconds(user), Seconds(kernel));
  if (owner != nullptr) {
    DestroyWindow(owner);
  }
  return result == 0 ? 0 : 1;
}
