#pragma once
// Every seam of the scheduler replaced for one test: the clock, the archiver (under the real
// backup run), the user, the file system and the desktop, over a fresh job table.

#include <gtest/gtest.h>

#include <string>

#include "app/session_end.h"
#include "app/tests/fake_desktop.h"
#include "fakes/fake_archiver.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_user.h"
#include "jobs/job_table.h"
#include "jobs/text_fields.h"

namespace app_test {

inline WindowHandle FakeMainWindow() {
  return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0x5150));
}

class SchedulerTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    files_.AddDrive("D:");
    files_.AddFile("C:\\src\\a.txt", "some text");
    files_.AddFolder("D:\\store");
  }
  void TearDown() override { ResetJobTable(); }

  // A complete, active job of the given mode (0 days of week, 1 daily, 2 once) at hh:mm. days
  // holds seven digits, Sunday first.
  static void SetJob(int slot, const char* title, const char* hour, const char* minute, int every,
                     const char* days = "0000000") {
    JobSlot& job = JobTable[slot];
    CopyText(job.Title, title);
    CopyText(job.Backup, "C:\\src");
    CopyText(job.Store, "D:\\store");
    CopyText(job.Hour, hour);
    CopyText(job.Minute, minute);
    job.Every = every;
    for (int day = 0; day < DAY_COUNT; ++day)
      job.Days[day] = days[day] - '0';
  }

  // How many archiver commands went to the archive of title.
  int CommandsFor(const std::string& title) const {
    int count = 0;
    for (const fakes::ArchiverCall& call : archiver_.calls)
      count += call.command_line.find("\\" + title + ".lzh\"") != std::string::npos;
    return count;
  }

  fakes::FakeClock clock_;
  fakes::FakeArchiver archiver_;
  fakes::FakeUser user_;
  fakes::FakeFileSystem files_;
  FakeDesktop desktop_;
  fakes::ScopedClock scoped_clock_{&clock_};
  fakes::ScopedArchiver scoped_archiver_{&archiver_};
  fakes::ScopedUser scoped_user_{&user_};
  fakes::ScopedFileSystem scoped_files_{&files_};
  ScopedDesktop scoped_desktop_{&desktop_};
};

}  // namespace app_test
