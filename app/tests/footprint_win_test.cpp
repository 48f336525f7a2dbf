// The footprint of the resident scheduler over a few hundred scheduled backups: the real
// MainWindow, its captions and the real UNLHA32.dll, with a clock that moves a minute per check.
// Memory, GDI, USER and handle counts are printed; only the handle and GDI counts are bounded.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "app/desktop.h"
#include "app/schedule_tick.h"
#include "app/startup_win.h"
#include "app/tests/footprint_win.h"
#include "backup/backup_run.h"
#include "backup/archiver.h"
#include "backup/archiver_binding.h"
#include "backup/archiver_win.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"
#include "platform/clock.h"
#include "platform/seam.h"
#include "platform/user.h"

namespace {

// Whole minutes from Monday 00:00 of a January, as the broken-down time.
class MinuteClock final : public platform::Clock {
 public:
  std::tm LocalNow() override {
    std::tm t{};
    long day = minutes / (24 * 60);
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 1 + static_cast<int>(day % 28);
    t.tm_wday = static_cast<int>((day + 1) % 7);
    t.tm_hour = static_cast<int>((minutes / 60) % 24);
    t.tm_min = static_cast<int>(minutes % 60);
    t.tm_sec = 4;
    return t;
  }
  int64_t AwakeSeconds() override { return static_cast<int64_t>(minutes) * 60; }
  long minutes = 0;
};

void WriteText(const std::wstring& path, const char* text) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fputs(text, file);
  std::fclose(file);
}

std::string Narrow(const std::wstring& text) {
  char buffer[MAX_PATH * 2];
  int length =
      WideCharToMultiByte(932, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
  return length > 0 ? buffer : "";
}

TEST(Footprint, HundredsOfScheduledBackupsDoNotGrowTheProcess) {
  Instance = GetModuleHandleW(nullptr);
  ASSERT_TRUE(BindArchiver()) << ArchiverUnboundText();
  Desktop& desktop = CurrentDesktop();
  ASSERT_TRUE(desktop.RegisterMainClass());
  ASSERT_TRUE(desktop.CreateMainWindow());

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring root =
      std::wstring(temp) + L"kelvane-footprint-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW((root + L"\\source").c_str(), nullptr);
  CreateDirectoryW((root + L"\\store").c_str(), nullptr);
  WriteText(root + L"\\source\\a.txt", "alpha alpha alpha\r\n");
  WriteText(root + L"\\source\\b.txt", "beta beta beta beta\r\n");

  // Nine daily jobs, one an hour from 06:00: nine backups a simulated day.
  ResetJobTable();
  MainWindow = reinterpret_cast<WindowHandle>(FindWindowW(kMainWindowClass, nullptr));
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    JobSlot& job = JobTable[slot];
    CopyText(job.Title, ("job" + std::to_string(slot)).c_str());
    CopyText(job.Backup, Narrow(root + L"\\source").c_str());
    CopyText(job.Store, Narrow(root + L"\\store").c_str());
    CopyText(job.Hour, std::to_string(6 + slot).c_str());
    CopyText(job.Minute, "00");
    job.Every = 1;
    job.Update = 0;  // every run writes its archive anew
  }

  MinuteClock clock;
  platform::Scoped<&platform::UseClock> clock_in_use(&clock);
  int runs = 0;
  // One check at each start time and one at minute 56 of its hour, when the job is re-armed: the
  // checks in between change nothing.
  auto run_days = [&](int days) {
    for (int day = 0; day < days; ++day) {
      long midnight = clock.minutes - clock.minutes % (24 * 60) + 24 * 60;
      for (int check = 0; check < 2 * SLOT_COUNT; ++check) {
        clock.minutes = midnight + (6 + check / 2) * 60 + (check % 2) * 56;
        ScheduleTick();
        wchar_t caption[300];
        GetWindowTextW(MainWindow, caption, 300);
        runs += std::wstring(caption).find(L"を実行中！") != std::wstring::npos;
        MSG message;  // what the message loop would do between checks
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
          DispatchMessageW(&message);
      }
    }
  };
  run_days(2);
  app_test::Footprint start = app_test::Measure(GetCurrentProcess());
  app_test::Print("scheduler", ("after " + std::to_string(runs) + " backups").c_str(), start);
  run_days(34);
  app_test::Footprint end = app_test::Measure(GetCurrentProcess());
  app_test::Print("scheduler", ("after " + std::to_string(runs) + " backups").c_str(), end);

  EXPECT_EQ(runs, 36 * 9);
  EXPECT_LE(end.handles, start.handles + 8);
  EXPECT_LE(end.gdi, start.gdi + 4);
  EXPECT_LE(end.user, start.user + 4);

  DestroyWindow(MainWindow);
  MainWindow = nullptr;
  MSG quit;  // WM_DESTROY posted the quit message, which must not end a later test's dialog
  while (PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE)) {
  }
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    std::wstring base = root + L"\\store\\job" + std::to_wstring(slot);
    for (const wchar_t* extension : {L".lzh", L".rst", L".kvl"})
      DeleteFileW((base + extension).c_str());
  }
  for (const wchar_t* file : {L"\\source\\a.txt", L"\\source\\b.txt"})
    DeleteFileW((root + file).c_str());
  for (const wchar_t* folder : {L"\\source", L"\\store", L""})
    RemoveDirectoryW((root + folder).c_str());
}

// A tree of 400 files backed up again and again: the archiver gives back what each backup took,
// so the process holds about what it held after the first (which brings in what stays loaded).
TEST(Footprint, BackupsOfATreeGiveTheirMemoryBack) {
  Instance = GetModuleHandleW(nullptr);
  ASSERT_TRUE(BindArchiver()) << ArchiverUnboundText();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring root =
      std::wstring(temp) + L"kelvane-tree-" + std::to_wstring(GetCurrentProcessId());
  std::wstring source = root + L"\\source", store = root + L"\\store";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW(source.c_str(), nullptr);
  CreateDirectoryW(store.c_str(), nullptr);
  constexpr int kFolders = 20, kFilesPerFolder = 20;
  std::string text;
  for (int line = 0; line < 400; ++line)
    text += "line " + std::to_string(line * 7919 % 1000) + " of a file in the backed-up tree\r\n";
  for (int f = 0; f < kFolders; ++f) {
    std::wstring folder = source + L"\\dir" + std::to_wstring(f);
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < kFilesPerFolder; ++i)
      WriteText(folder + L"\\file" + std::to_wstring(i) + L".txt",
                (std::to_string(f * 100 + i) + text).c_str());
  }

  ResetJobTable();
  JobSlot& job = JobTable[0];
  CopyText(job.Title, "tree");
  CopyText(job.Backup, Narrow(source).c_str());
  CopyText(job.Store, Narrow(store).c_str());
  CopyText(job.WildName, "*.*");
  job.Update = 0;
  // The first backup brings in what stays loaded anyway (threads, the system's caches).
  RunBackup(nullptr, 0, 1);
  ASSERT_NE(GetFileAttributesW((store + L"\\tree.lzh").c_str()), INVALID_FILE_ATTRIBUTES);
  app_test::Footprint start = app_test::Measure(GetCurrentProcess());
  app_test::Print("tree", "after 1 backup", start);
  for (int run = 0; run < 5; ++run)
    RunBackup(nullptr, 0, 1);
  app_test::Footprint end = app_test::Measure(GetCurrentProcess());
  app_test::Print("tree", "after 6 backups", end);
  EXPECT_LE(end.private_kib, start.private_kib * 3 / 2);
  // Kept by the C runtime's heap, the buffers of each backup added about 1 MiB.
  EXPECT_LE(end.private_kib, start.private_kib + 2048);

  for (int f = 0; f < kFolders; ++f) {
    std::wstring folder = source + L"\\dir" + std::to_wstring(f);
    for (int i = 0; i < kFilesPerFolder; ++i)
      DeleteFileW((folder + L"\\file" + std::to_wstring(i) + L".txt").c_str());
    RemoveDirectoryW(folder.c_str());
  }
  for (const wchar_t* extension : {L".lzh", L".rst", L".kvl"})
    DeleteFileW((store + L"\\tree" + extension).c_str());
  for (const std::wstring& folder : {source, store, root})
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
