// The exports of UNLHA32.dll: one command line in, one result code out.

#include <windows.h>

#include <atomic>
#include <new>
#include <string>
#include <type_traits>

#include "archiver/command/command.h"
#include "archiver/command/messages.h"
#include "archiver/dll/command_heap_win.h"
#include "archiver/dll/file_system_win.h"
#include "archiver/dll/progress_win.h"
#include "archiver/dll/unlha32_api_win.h"
#include "archiver/dll/unlha32_win.h"
#include "archiver/format/result.h"
#include "platform/shift_jis.h"
#include "platform/text_win.h"

// The exports are exactly what callers bind them as.
static_assert(std::is_same_v<decltype(&ArchiverCommand), unlha32::CommandFunction>);
static_assert(std::is_same_v<decltype(&ArchiverBusy), unlha32::BusyFunction>);

namespace unlha32 {
namespace {

// A command that is still running after this long gets its progress window.
constexpr ULONGLONG kProgressDelayMs = 500;
constexpr DWORD kPollMs = 50;

std::atomic<bool> g_busy{false};

struct Job {
  std::string command;  // UTF-8, as the interpreter reads Windows paths
  lzh::CommandProgress progress;
  std::string output;
  lzh::Result result = lzh::kErrorMemory;
};

lzh::Result RunJob(Job& job) noexcept {
  try {
    lzh::CommandOptions options;
    options.progress = &job.progress;
    // Every open and close of a file waits for the system (under Wine for its one server): read
    // small files ahead, so that the compressing threads do not wait for them.
    options.read_ahead = true;
    // The caller shows and stores these lines for people who read Japanese.
    options.japanese_messages = true;
    lzh::Result result = lzh::RunCommand(job.command, WindowsFileSystem(), options, job.output);
    CloseMadeFolders();
    // The program reads 1 to 4 as its own results: nothing but 0 and 0x8000 upwards may leave.
    return result != lzh::kOk && result < 0x8000 ? lzh::kErrorCommand : result;
  } catch (...) {
    CloseMadeFolders();
    // Running out of memory (or of threads) is all the interpreter's standard library can throw.
    return lzh::kErrorMemory;
  }
}

// The worker thread's whole body: RunJob catches everything.
DWORD WINAPI Worker(void* parameter) noexcept {
  Job* job = static_cast<Job*>(parameter);
  job->result = RunJob(*job);
  return 0;
}

const wchar_t* ActivityOf(const std::string& command) {
  size_t first = command.find_first_not_of(" \t");
  char verb = first == std::string::npos ? '\0' : command[first];
  switch (verb | 0x20) {
    case 'a':
    case 'u':
      return L"圧縮中";
    case 'x':
    case 'e':
      return L"解凍中";
    case 't':
      return L"検査中";
    default:
      return L"処理中";
  }
}

struct QuitRequest {
  bool seen = false;
  int exit_code = 0;
};

// Dispatches what is queued for this thread. A WM_QUIT is kept for later: handing it to no one
// would lose a quit the program asked for, and acting on it belongs to the program's own loop.
void PumpMessages(QuitRequest& quit) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit.seen = true;
      quit.exit_code = static_cast<int>(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Runs the job on a worker thread while the caller's messages keep flowing, so that its window
// timers still fire during a long backup.
void RunWithOwner(HWND owner, Job& job) {
  HANDLE thread = CreateThread(nullptr, 0, Worker, &job, 0, nullptr);
  if (thread == nullptr) {
    job.result = RunJob(job);
    return;
  }
  ULONGLONG start = GetTickCount64();
  HWND window = nullptr;
  bool window_tried = false;
  QuitRequest quit;
  for (;;) {
    DWORD wait = MsgWaitForMultipleObjectsEx(1, &thread, kPollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (wait == WAIT_OBJECT_0) {
      break;
    }
    if (wait == WAIT_FAILED) {
      WaitForSingleObject(thread, INFINITE);
      break;
    }
    // The job lives on this stack: whatever happens here, the loop waits for the worker to end.
    try {
      PumpMessages(quit);
      if (!window_tried && GetTickCount64() - start >= kProgressDelayMs &&
          WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        window_tried = true;
        window = CreateProgressWindow(owner, ActivityOf(job.command), &job.progress);
      }
    } catch (...) {
      window_tried = true;
    }
  }
  CloseHandle(thread);
  DestroyProgressWindow(window);
  if (quit.seen) {
    PostQuitMessage(quit.exit_code);
  }
}

// The output (UTF-8) as the caller reads it: Shift_JIS, cut at a whole character.
void CopyOutput(const std::string& text, LPSTR output, DWORD output_size) {
  platform::CopyShiftJis(
      platform::Cp932FromWide(platform::WideFromUtf8(text, platform::Invalid::kReplace),
                              platform::Unmapped::kUnderscore),
      output, output_size);
}

// A result with no line of its own says what its code means, in the language of the lines.
std::string DescribeResult(lzh::Result result) {
  lzh::MessageLanguageScope japanese(lzh::MessageLanguage::kJapanese);
  return lzh::ResultDescription(result);
}

void WriteOutput(const Job& job, LPSTR output, DWORD output_size) {
  std::string text = job.output;
  if (text.empty() && job.result != 0) {
    text = DescribeResult(job.result);
  }
  CopyOutput(text, output, output_size);
}

lzh::Result Execute(HWND owner, LPCSTR command_line, LPSTR output, DWORD output_size) {
  Job job;
  std::wstring wide;
  if (command_line == nullptr ||
      !platform::WideFromCp932(command_line, platform::Invalid::kRefuse, wide)) {
    job.result = lzh::kErrorCommand;
    WriteOutput(job, output, output_size);
    return job.result;
  }
  job.command = platform::Utf8FromWide(wide, platform::Invalid::kReplace);
  if (owner != nullptr) {
    RunWithOwner(owner, job);
  } else {
    job.result = RunJob(job);
  }
  WriteOutput(job, output, output_size);
  return job.result;
}

// Ordinal 1's whole body, the DLL's one boundary: nothing throws through a caller's frames.
int Command(HWND owner, LPCSTR command_line, LPSTR output, DWORD output_size) noexcept {
  if (output != nullptr && output_size > 0) {
    output[0] = '\0';
  }
  bool idle = false;
  if (!g_busy.compare_exchange_strong(idle, true)) {
    try {
      CopyOutput(DescribeResult(lzh::kErrorBusy), output, output_size);
    } catch (...) {
      // The code alone tells the caller; the text is a courtesy.
    }
    return lzh::kErrorBusy;
  }
  lzh::Result result = lzh::kErrorMemory;
  {
    // Whatever the command allocated goes back to the system here, as a whole.
    CommandHeap heap;
    try {
      result = Execute(owner, command_line, output, output_size);
    } catch (...) {
      result = lzh::kErrorMemory;
    }
  }
  g_busy.store(false);
  return result;  // an int from here on, as callers bind the export
}

}  // namespace
}  // namespace unlha32

extern "C" int WINAPI ArchiverCommand(HWND owner, LPCSTR command_line, LPSTR output,
                                      DWORD output_size) {
  return unlha32::Command(owner, command_line, output, output_size);
}

extern "C" BOOL WINAPI ArchiverBusy(void) {
  return unlha32::g_busy.load() ? TRUE : FALSE;
}
