// UNLHA32.dll and the caller's messages: timers keep firing during a long command with an owner
// window, ArchiverBusy tells so, a progress window comes and goes, and a quit is not lost.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "archiver/dll/progress_win.h"
#include "archiver/format/result.h"
#include "archiver/tests/unlha32_win_test.h"

namespace {

using unlha32_test::BackupLine;
using unlha32_test::LoadArchiver;
using unlha32_test::RunArchiver;
using unlha32_test::SampleText;
using unlha32_test::WriteBytes;

constexpr UINT_PTR kTimer = 1;
constexpr UINT kTimerMs = 50;
constexpr wchar_t kTitle[] = L"大量";

// What the owner's timer saw while a command ran.
struct Observations {
  // Ticks arrive only if the DLL dispatches the caller's messages, so 0 after a command means that
  // it did not.
  int ticks = 0;
  int busy_ticks = 0;
  int ticks_after_quit = 0;
  // Set by the test before the command as a request; the other fields are filled in by the timer.
  bool post_quit = false;
  bool quit_posted = false;
  bool progress_seen = false;
  bool progress_owned = false;
  std::wstring progress_caption;
  bool activity_seen = false;
  int nested_result = 0;
  ULONGLONG first_tick = 0, last_tick = 0;
};
// Global because the window procedure and the enumeration callback have no way to the fixture. The
// timer runs on the thread that made the window, the test's own, so no lock is needed.
Observations g_seen;

// Returns TRUE to go on through all children. The flag is never cleared here, so one sighting
// during the command is enough.
BOOL CALLBACK FindActivity(HWND child, LPARAM) {
  wchar_t text[64] = {};
  GetWindowTextW(child, text, 64);
  if (std::wstring(text) == L"圧縮中") {
    g_seen.activity_seen = true;
  }
  return TRUE;
}

// Runs inside RunArchiver, whenever the DLL's message loop hands the owner its WM_TIMER.
void OnTimer(HWND owner) {
  ULONGLONG now = GetTickCount64();
  // The count goes up before the nested call, so a tick arriving during that call could not start
  // another one.
  if (g_seen.ticks++ == 0) {
    g_seen.first_tick = now;
    // A second command started from inside the first one's message loop.
    g_seen.nested_result = RunArchiver(owner, "l \"nothing.lzh\"");
  }
  g_seen.last_tick = now;
  // Exactly 1: the program waits while ArchiverBusy() == 1.
  if (LoadArchiver().busy() == 1) {
    ++g_seen.busy_ticks;
  }
  // The tick that posts the quit is not counted itself; only later ones show that messages still
  // flow. quit_posted also keeps the quit from being posted twice.
  if (g_seen.quit_posted) {
    ++g_seen.ticks_after_quit;
  } else if (g_seen.post_quit) {
    PostQuitMessage(7);
    g_seen.quit_posted = true;
  }
  HWND progress = unlha32_test::OwnProgressWindow();
  if (progress != nullptr && IsWindowVisible(progress)) {
    g_seen.progress_seen = true;
    g_seen.progress_owned = GetWindow(progress, GW_OWNER) == owner;
    wchar_t caption[64] = {};
    GetWindowTextW(progress, caption, 64);
    g_seen.progress_caption = caption;
    EnumChildWindows(progress, FindActivity, 0);
  }
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kTimer) {
    OnTimer(window);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class ArchiverMessageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadArchiver().command, nullptr);
    // Clears what the previous test saw, and must come before a test sets post_quit.
    g_seen = Observations();
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = OwnerProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ArchiverTestOwner";
    // The result is not checked: the class stays registered for the whole process, so later tests
    // find it there already. The window creation below is what has to succeed.
    RegisterClassW(&window_class);
    owner_ = CreateWindowExW(0, L"ArchiverTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner_, nullptr);
    backup_ = scratch_.path() + L"\\元";
    store_ = scratch_.path() + L"\\先";
    CreateDirectoryW(backup_.c_str(), nullptr);
    CreateDirectoryW(store_.c_str(), nullptr);
  }
  void TearDown() override {
    if (owner_ != nullptr) {
      DestroyWindow(owner_);
    }
    // A quit that a test left behind must not reach the next one.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Enough data that packing it takes a good while.
  void WriteLargeTree() {
    // 12 files of 2 MiB, 24 MiB in all, each from its own seed.
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(WriteBytes(backup_ + L"\\データ" + std::to_wstring(i) + L".txt",
                             SampleText(2 << 20, 10 + i)));
    }
  }

  int Backup(HWND owner) {
    // The timer belongs to owner_ even when the command is given no owner, so that a DLL that
    // dispatched messages anyway would be caught by its ticks.
    SetTimer(owner_, kTimer, kTimerMs, nullptr);
    int result = RunArchiver(owner, BackupLine("a", store_, kTitle, backup_, "*.*"));
    KillTimer(owner_, kTimer);
    return result;
  }

  unlha32_test::ScratchFolder scratch_;
  std::wstring backup_, store_;
  HWND owner_ = nullptr;
};

TEST_F(ArchiverMessageTest, TimersFireWhileBusyAndTheProgressWindowComesAndGoes) {
  WriteLargeTree();
  ASSERT_EQ(Backup(owner_), 0);
  EXPECT_EQ(LoadArchiver().busy(), FALSE);
  EXPECT_EQ(unlha32_test::OwnProgressWindow(), nullptr);
  ASSERT_GT(g_seen.ticks, 0) << "no timer message during the command";
  // Every tick came from within the command, so each one must have found the DLL busy.
  EXPECT_EQ(g_seen.busy_ticks, g_seen.ticks);
  EXPECT_EQ(g_seen.nested_result, lzh::kErrorBusy);
  // The window comes only after half a second. With ticks spread over less than a second there may
  // have been no chance to see it, so the checks below are skipped.
  if (g_seen.last_tick - g_seen.first_tick < 1000) {
    GTEST_SKIP() << "the command was too quick to show its progress window";
  }
  EXPECT_TRUE(g_seen.progress_seen);
  EXPECT_TRUE(g_seen.progress_owned);
  EXPECT_EQ(g_seen.progress_caption, L"アーカイバ");
  EXPECT_TRUE(g_seen.activity_seen);
}

TEST_F(ArchiverMessageTest, ShortCommandShowsNoProgressWindow) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\小.txt", "small\r\n"));
  ULONGLONG start = GetTickCount64();
  ASSERT_EQ(Backup(owner_), 0);
  ULONGLONG took = GetTickCount64() - start;
  // The window comes after half a second; a machine busy enough to make one small file take that
  // long rightly shows it.
  if (g_seen.progress_seen && took >= 500) {
    GTEST_SKIP() << "the command took " << took << " ms, too long to be a short one here";
  }
  EXPECT_FALSE(g_seen.progress_seen) << "after " << took << " ms";
  EXPECT_EQ(unlha32_test::OwnProgressWindow(), nullptr);
}

TEST_F(ArchiverMessageTest, QuitDuringTheCommandReachesTheCallerAfterIt) {
  WriteLargeTree();
  g_seen.post_quit = true;
  // The quit must not cut the backup short: it still returns 0.
  ASSERT_EQ(Backup(owner_), 0);
  ASSERT_TRUE(g_seen.quit_posted);
  EXPECT_GT(g_seen.ticks_after_quit, 0) << "messages stopped flowing after the quit";
  MSG message;
  bool quit = false;
  // PeekMessageW hands out WM_QUIT like any other message, with the exit code given to
  // PostQuitMessage, 7, in wParam.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(message.wParam, 7u);
    }
  }
  EXPECT_TRUE(quit);
}

TEST_F(ArchiverMessageTest, WithoutOwnerTheCommandRunsOnTheCallingThread) {
  WriteLargeTree();
  std::atomic<bool> done{false};
  std::atomic<int> busy_polls{0};
  std::atomic<int> concurrent_result{0};
  // With no owner no timer fires, so a second thread has to watch the busy state. Only its first
  // busy poll starts a command, which must be turned away.
  std::thread watcher([&] {
    while (!done.load()) {
      if (LoadArchiver().busy()) {
        if (busy_polls++ == 0) {
          concurrent_result = RunArchiver(nullptr, "l \"nothing.lzh\"");
        }
      }
      Sleep(5);
    }
  });
  int result = Backup(nullptr);
  // Has to be set before the join, or the watcher's loop would never end.
  done = true;
  watcher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_seen.ticks, 0) << "messages were dispatched without an owner";
  EXPECT_GT(busy_polls.load(), 0);
  EXPECT_EQ(concurrent_result.load(), lzh::kErrorBusy);
  EXPECT_EQ(LoadArchiver().busy(), FALSE);
}

}  // namespace
