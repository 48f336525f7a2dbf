// The entry sequence and MainWindowProc's decisions, against the fakes: what is created in which
// order, what each failure leads to, the timer dispatch, the dialog's opening, the failure flash.

#include "app/main_window.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/captions.h"
#include "app/quiet_backup.h"
#include "app/schedule_tick.h"
#include "app/tests/scheduler_fixture.h"
#include "backup/locked_scan.h"
#include "app/timer_ids.h"

namespace app_test {
namespace {

// "Mail" is the title the entry test looks for to tell that the file was read.
constexpr const char* kSettings = "Title1=Mail\r\nBackup1=C:\\src\r\n";

// The settings file sits in the start folder, the fake one and a real one made current, so the
// test holds whichever way the settings reader reaches its files.
class MainWindowTest : public SchedulerTest {
 protected:
  // The old current folder is stored before the change so that TearDown can go back to it. The
  // process id in the folder's name keeps test processes running side by side out of each other's
  // files.
  void SetUp() override {
    SchedulerTest::SetUp();
    files_.AddFile("C:\\work\\Kelvane.ini", kSettings);
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() / ("kelvane-app-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    FILE* file = std::fopen("Kelvane.ini", "wb");
    std::fputs(kSettings, file);
    std::fclose(file);
  }
  // Leaves the folder before deleting it: a process whose current folder is gone gets an error
  // from current_path(), and the next SetUp calls that.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    SchedulerTest::TearDown();
  }

  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

// The title is read from inside the loop hook, so "Mail" proves that the settings were loaded
// before the loop began, not merely by the time RunProgram returned.
TEST_F(MainWindowTest, TheEntrySequenceRunsInItsOrder) {
  std::string title_at_claim;
  desktop_.message_loop = [&] {
    title_at_claim = JobTable[0].Title;
    return 0;
  };
  EXPECT_EQ(RunProgram(), 0);
  // Comparing the whole list also rules out extra calls: with no session end pending there is no
  // KillTimer 202 and no EndSession after the loop.
  EXPECT_EQ(desktop_.events,
            (std::vector<std::string>{"claim", "bind", "splash", "register", "create",
                                      "SetTimer 200 1000", "loop", "KillTimer 201"}));
  EXPECT_NE(std::string(SettingsPath).find("Kelvane.ini"), std::string::npos);
  EXPECT_EQ(title_at_claim, "Mail");
  EXPECT_TRUE(user_.messages.empty());
}

// The refusal comes before the archiver is bound or the splash shown. Its box has no owner, as no
// main window exists yet, and the exit code is still 0.
TEST_F(MainWindowTest, ASecondCopySaysSoAndEndsBeforeCreatingAnything) {
  desktop_.claim = false;
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(desktop_.events, (std::vector<std::string>{"claim"}));
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "ケルヴェインは既に起動してます");
  EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
  EXPECT_EQ(user_.messages[0].buttons, platform::kButtonsOk);
  EXPECT_EQ(user_.messages[0].owner, nullptr);
}

// A failed class or window stops the sequence at that step, silently. A failed timer 200 is
// reported, but the loop still runs, so the last event is the KillTimer 201 that follows it.
TEST_F(MainWindowTest, FailuresOfTheStartUp) {
  struct Case {
    const char* name;
    bool register_class;
    bool create_window;
    bool timer;
    std::string last_event;
    const char* message;
  };
  const Case cases[] = {
      {"class", false, true, true, "register", nullptr},
      {"window", true, false, true, "create", nullptr},
      {"timer 200", true, true, false, "KillTimer 201", "timer case ERROR(0)"},
  };
  for (const Case& c : cases) {
    // The fake appends to its record, so without clearing, back() and the message count would mix
    // in the previous case.
    desktop_.events.clear();
    user_.messages.clear();
    desktop_.register_class = c.register_class;
    desktop_.create_window = c.create_window;
    desktop_.failing_timers.clear();
    if (!c.timer)
      desktop_.failing_timers.insert(kStartupTimer);
    EXPECT_EQ(RunProgram(), 0) << c.name;
    EXPECT_EQ(desktop_.events.back(), c.last_event) << c.name;
    ASSERT_EQ(user_.messages.size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(user_.messages[0].text, c.message);
      EXPECT_EQ(user_.messages[0].owner, nullptr);
      EXPECT_TRUE(desktop_.Has("loop"));  // the program goes on
    }
  }
}

TEST_F(MainWindowTest, TheLoopsExitCodeIsTheProgramsAndAnAgreedSessionEndLogsOff) {
  // The flag is raised during the loop, as RunProgram looks at it after the loop returns. The 3
  // must come through unchanged although a session end follows.
  desktop_.message_loop = [] {
    EndSessionPending = 1;
    return 3;
  };
  EXPECT_EQ(RunProgram(), 3);
  std::vector<std::string> tail(desktop_.events.end() - 3, desktop_.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"KillTimer 201", "KillTimer 202", "EndSession 0"}));
}

TEST_F(MainWindowTest, TheFirstTimerMessageStartsTheSchedule) {
  for (bool timer_made : {true, false}) {
    // The first pass leaves this at 1, and the second would then be taken for a later timer
    // message.
    ScheduleStarted = 0;
    desktop_.events.clear();
    user_.messages.clear();
    user_.captions.clear();
    desktop_.failing_timers.clear();
    if (!timer_made)
      desktop_.failing_timers.insert(kScheduleTimer);
    OnMainTimer(kSessionEndTimer);  // whatever its id
    // The fake records SetTimer before reporting failure, so the list is the same whether or not
    // the timer was made.
    EXPECT_EQ(desktop_.events, (std::vector<std::string>{"KillTimer 200", "SetTimer 201 10000"}));
    EXPECT_EQ(user_.captions, (std::vector<std::string>{"Kelvane作動中"}));
    // Set even when timer 201 failed, so the start is not repeated at the next message.
    EXPECT_EQ(ScheduleStarted, 1);
    ASSERT_EQ(user_.messages.size(), timer_made ? 0u : 1u);
    if (!timer_made) {
      EXPECT_EQ(user_.messages[0].text, "timer case ERROR(1)");
      EXPECT_EQ(user_.messages[0].owner, MainWindow);
    }
  }
}

TEST_F(MainWindowTest, LaterTimerMessagesGoByTheirIds) {
  ScheduleStarted = 1;
  OnMainTimer(kScheduleTimer);
  EXPECT_EQ(user_.captions.size(), 1u);  // one check
  OnMainTimer(kSessionEndTimer);         // no session end agreed: nothing
  // Once the schedule has started, a late start-up message neither kills timer 200 again nor sets
  // timer 201 a second time.
  OnMainTimer(kStartupTimer);
  EXPECT_EQ(user_.captions.size(), 1u);
  EXPECT_TRUE(desktop_.events.empty());
}

TEST_F(MainWindowTest, QueryOpenOpensOneDialogAndNoneWhileABackupRuns) {
  int opened_while_open = 0;
  // Runs nested inside the outer OnQueryOpen. Were the inner call not turned away, it would reach
  // the desktop and enter this hook again without end.
  desktop_.in_dialog = [&] {
    EXPECT_EQ(TickPaused, 1);
    DialogOpen = 1;  // as the dialog sets it
    OnQueryOpen();   // a second click on the taskbar button
    opened_while_open = desktop_.Count("dialog");
  };
  OnQueryOpen();
  EXPECT_EQ(opened_while_open, 1);
  EXPECT_EQ(desktop_.Count("dialog"), 1);

  // The hook and both flags are reset by hand so that the busy archiver is the one remaining
  // reason to refuse. The dialog count carries on from above, so it must stay at 1.
  desktop_.in_dialog = nullptr;
  DialogOpen = 0;
  TickPaused = 0;
  archiver_.busy = 1;
  OnQueryOpen();
  EXPECT_EQ(desktop_.Count("dialog"), 1);
  EXPECT_EQ(TickPaused, 0);
}

// OnQueryOpen pauses the checks before it asks for the dialog, so on failure it has to take the
// pause back itself.
TEST_F(MainWindowTest, ADialogThatCannotBeShownDoesNotLeaveTheSchedulePaused) {
  desktop_.dialog_shown = false;
  OnQueryOpen();
  EXPECT_EQ(desktop_.Count("dialog"), 1);
  EXPECT_EQ(TickPaused, 0);
}

TEST_F(MainWindowTest, DestroyEndsTheLoop) {
  OnMainDestroy();
  EXPECT_EQ(desktop_.events, (std::vector<std::string>{"PostQuit 0"}));
}

TEST_F(MainWindowTest, AFailedQuietRunFlashesUntilTheDialogOpens) {
  struct Case {
    const char* name;
    bool source_exists;
    bool locked_file;
    int32_t archiver_result;
    bool flashes;
    int32_t first_of_two = 0;   // non-zero: two patterns, the first call gives this
    bool report_fails = false;  // the report cannot be stored: seen only from memory
  };
  const Case cases[] = {
      {"done", true, false, 0, false},
      {"done, a locked file left out", true, true, 0, false},
      {"archiver error", true, false, 0x8012, true},
      {"source folder missing", false, false, 0, true},
      {"first of two patterns failed", true, false, 0, true, 0x8025},
      {"done, but its report could not be stored", true, false, 0, true, 0, true},
  };
  // The locked file and the failing .rst writes are not undone between rows: held.txt stays locked
  // for the later ones, and the row whose report fails has to come last.
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    desktop_.flashing = false;
    SetJob(0, "Mail", "10", "00", 1);
    if (!c.source_exists)
      CopyText(JobTable[0].Backup, "C:\\gone");
    if (c.locked_file) {
      files_.AddFile("C:\\src\\held.txt");
      files_.Lock("C:\\src\\held.txt");
    }
    archiver_.default_result = c.archiver_result;
    archiver_.results.clear();
    if (c.report_fails)
      files_.FailWritesEndingIn(".rst");
    if (c.first_of_two != 0) {
      CopyText(JobTable[0].WildName, "*.doc *.txt");
      // One queued result for two patterns: the first call gives 0x8025 and the second falls back
      // to the default 0. A later success must not hide the earlier failure.
      archiver_.results.push_back(c.first_of_two);
    }
    // Four seconds into the job's start minute, 10:00, so a single check runs it.
    clock_.Set(2026, 1, 5, 10, 0, 4);
    ScheduleTick();
    EXPECT_EQ(desktop_.flashing, c.flashes) << c.name;
    // A file left out is counted, yet does not make the window flash.
    if (c.locked_file) {
      EXPECT_EQ(LockedCount, 1) << c.name;
    }
  }
  // The last row left the window flashing, so there is something for the dialog's opening to stop.
  OnQueryOpen();
  EXPECT_FALSE(desktop_.flashing);
}

// The suffix takes 10 bytes in Shift_JIS, so 245 title bytes give a caption of 255. With two-byte
// characters alone the cut falls back to 244, which is 122 whole ones; a single byte in front
// makes it 1 + 244 = 245.
TEST(CaptionTest, LongTitlesAreCutAtAWholeCharacter) {
  struct Case {
    const char* name;
    std::string title;
    size_t title_bytes_kept;
  };
  std::string wide;  // "あ" is two bytes in Shift_JIS
  // 125 characters make 250 bytes, just past the 245 that fit.
  for (int i = 0; i < 125; ++i)
    wide += "あ";
  const Case cases[] = {
      {"short", "Mail", 4},
      {"exactly fits", std::string(245, 'x'), 245},
      {"longest title", std::string(259, 'x'), 245},
      {"double-byte across the cut", wide, 244},
      {"single byte then double-byte", "x" + wide, 245},
  };
  for (const Case& c : cases) {
    char caption[CAPTION_CAPACITY];
    FormatJobCaption(caption, c.title.c_str(), kRunningSuffix);
    EXPECT_EQ(std::string(caption), c.title.substr(0, c.title_bytes_kept) + "を実行中！") << c.name;
  }
}

}  // namespace
}  // namespace app_test
