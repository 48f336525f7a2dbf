// The schedule check against a fake clock and a fake archiver under the real backup run: a
// simulated week in ten-second steps, the waiting caption, nested checks, the shutdown test.

#include "app/schedule_tick.h"

#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/captions.h"
#include "app/tests/scheduler_fixture.h"

namespace app_test {
namespace {

using Start = std::tuple<int, int, int>;  // day of the month, hour, minute

class ScheduleTickTest : public SchedulerTest {
 protected:
  // Runs a check every ten seconds from the clock's time on, for seconds in all, and records the
  // time of every archiver command by the archive's title.
  void RunChecksFor(long seconds) {
    archiver_.while_working = [this](const fakes::ArchiverCall& call) {
      size_t end = call.command_line.find(".lzh\"");
      size_t begin = call.command_line.rfind('\\', end) + 1;
      const std::tm& now = clock_.now();
      starts_[call.command_line.substr(begin, end - begin)].emplace_back(now.tm_mday, now.tm_hour,
                                                                         now.tm_min);
    };
    for (long passed = 0; passed < seconds; passed += 10) {
      ScheduleTick();
      clock_.Advance(10);
    }
  }

  std::map<std::string, std::vector<Start>> starts_;
};

constexpr long kDay = 24 * 60 * 60;

TEST_F(ScheduleTickTest, AWeekOfChecksStartsEachJobOncePerDueTime) {
  struct Case {
    const char* title;
    const char* hour;
    const char* minute;
    int every;
    const char* days;
    std::vector<Start> expected;  // the week begins on Monday the 5th
  };
  auto every_day = [](int hour, int minute) {
    std::vector<Start> starts;
    for (int day = 5; day <= 11; ++day)
      starts.emplace_back(day, hour, minute);
    return starts;
  };
  const Case cases[] = {
      {"Daily", "10", "00", 1, "0000000", every_day(10, 0)},
      {"Weekdays", "12", "30", 0, "0101010", {{5, 12, 30}, {7, 12, 30}, {9, 12, 30}}},
      {"Once", "08", "05", 2, "1111111", {{5, 8, 5}}},
      // Inside the re-arm minutes: still once per start time.
      {"LateInHour", "10", "57", 1, "0000000", every_day(10, 57)},
      {"WeekdayLate", "22", "59", 0, "0000011", {{9, 22, 59}, {10, 22, 59}}},
      // Stays done from 03:00 until 06:56.
      {"Early", "03", "00", 1, "0000000", every_day(3, 0)},
      {"Sunday", "23", "59", 0, "1000000", {{11, 23, 59}}},
      // One-digit texts are the same numbers; a day flag other than 1 is not a day.
      {"OneDigit",
       "7",
       "5",
       0,
       "2111111",
       {{5, 7, 5}, {6, 7, 5}, {7, 7, 5}, {8, 7, 5}, {9, 7, 5}, {10, 7, 5}}},
  };
  for (int slot = 0; slot < 8; ++slot)
    SetJob(slot, cases[slot].title, cases[slot].hour, cases[slot].minute, cases[slot].every,
           cases[slot].days);
  // Held and incomplete jobs never start.
  SetJob(8, "Held", "10", "00", 1);
  JobTable[8].Stop = 2;

  clock_.Set(2026, 1, 5, 0, 0, 4);
  RunChecksFor(7 * kDay);

  for (const Case& c : cases)
    EXPECT_EQ(starts_[c.title], c.expected) << c.title;
  EXPECT_EQ(starts_.count("Held"), 0u);
  EXPECT_EQ(archiver_.calls.size(), 7u + 3 + 1 + 7 + 2 + 7 + 1 + 6);
}

TEST_F(ScheduleTickTest, IncompleteJobsNeverStart) {
  for (int field = 0; field < 3; ++field) {
    SetJob(field, ("Part" + std::to_string(field)).c_str(), "10", "00", 1);
    char* texts[] = {JobTable[field].Title, JobTable[field].Backup, JobTable[field].Store};
    texts[field][0] = 0;
  }
  clock_.Set(2026, 1, 5, 9, 59, 4);
  RunChecksFor(2 * 60);
  EXPECT_TRUE(archiver_.calls.empty());
}

TEST_F(ScheduleTickTest, AOnceJobWaitsForTheDialogToRearmIt) {
  SetJob(0, "Once", "10", "00", 2);
  clock_.Set(2026, 1, 5, 9, 0, 4);
  RunChecksFor(2 * kDay);
  EXPECT_EQ(starts_["Once"], (std::vector<Start>{{5, 10, 0}}));

  JobTable[0].Done = 0;  // as the settings dialog leaves a slot it has shown
  RunChecksFor(kDay);
  EXPECT_EQ(starts_["Once"], (std::vector<Start>{{5, 10, 0}, {7, 10, 0}}));
}

TEST_F(ScheduleTickTest, AJobWhoseMinutePassesWhileTheArchiverIsBusyWaitsForTheNextDay) {
  SetJob(3, "Mail", "10", "00", 1);
  clock_.Set(2026, 1, 5, 10, 0, 4);
  archiver_.busy = 1;
  RunChecksFor(60);
  EXPECT_EQ(user_.LastCaption(), "Mailを実行待ち");
  EXPECT_EQ(JobTable[3].Done, 0);

  archiver_.busy = 0;
  RunChecksFor(kDay);
  EXPECT_EQ(starts_["Mail"], (std::vector<Start>{{6, 10, 0}}));
}

TEST_F(ScheduleTickTest, JobsOfOneMinuteRunInSlotOrderWithinOneCheck) {
  SetJob(7, "C", "10", "00", 1);
  SetJob(1, "A", "10", "00", 2);
  SetJob(4, "B", "10", "00", 0, "0100000");
  clock_.Set(2026, 1, 5, 10, 0, 4);
  ScheduleTick();
  ASSERT_EQ(archiver_.calls.size(), 3u);
  EXPECT_EQ(CommandsFor("A"), 1);
  EXPECT_NE(archiver_.calls[0].command_line.find("\\A.lzh"), std::string::npos);
  EXPECT_NE(archiver_.calls[1].command_line.find("\\B.lzh"), std::string::npos);
  EXPECT_NE(archiver_.calls[2].command_line.find("\\C.lzh"), std::string::npos);
  EXPECT_EQ(user_.captions, (std::vector<std::string>{"Kelvane作動中", "Aを実行中！", "Bを実行中！",
                                                      "Cを実行中！"}));
  EXPECT_EQ(archiver_.calls[0].owner, MainWindow);
}

TEST_F(ScheduleTickTest, ANestedCheckDuringABackupStartsNothing) {
  SetJob(0, "A", "10", "00", 2);
  SetJob(1, "B", "10", "00", 2);
  ShutdownAfterOnce = 1;
  clock_.Set(2026, 1, 5, 10, 0, 4);
  int nested = 0;
  archiver_.while_working = [&](const fakes::ArchiverCall&) {
    if (nested++ == 0) {
      clock_.Advance(10);  // the next timer message, dispatched by the archiver
      ScheduleTick();
      EXPECT_EQ(user_.LastCaption(), "Bを実行待ち");
      EXPECT_FALSE(desktop_.Has("EndSession 1"));
    }
  };
  ScheduleTick();
  EXPECT_EQ(archiver_.calls.size(), 2u);
  EXPECT_EQ(CommandsFor("A"), 1);
  EXPECT_EQ(CommandsFor("B"), 1);
  // The outer check ran B itself and then, with both once-jobs done, ended Windows.
  EXPECT_EQ(desktop_.Count("EndSession 1"), 1);
}

TEST_F(ScheduleTickTest, ShutdownTestComparesActiveSlotsWithDoneOnceJobs) {
  struct Case {
    const char* name;
    int jobs;           // once-jobs in slots 0.., all at 10:00
    bool due_now;       // the clock stands at their start time
    int shutdown_flag;  // ShutdownAfterOnce
    int busy;           // the archiver reads busy
    int extra;          // 0 none, 1 a held once-job with Done 1, 2 an active daily job,
                        // 3 an incomplete once-job with Done 1
    bool expected;
  };
  const Case cases[] = {
      {"zero and zero", 0, false, 1, 0, 0, true},
      {"flag not set", 0, false, 0, 0, 0, false},
      {"archiver busy", 0, false, 1, 1, 0, false},
      {"one once-job still to come", 1, false, 1, 0, 0, false},
      {"the last once-job has just run", 2, true, 1, 0, 0, true},
      {"held once-job counts as done but not as active", 1, true, 1, 0, 1, false},
      {"an active daily job is never done enough", 1, true, 1, 0, 2, false},
      {"an incomplete done once-job", 0, false, 1, 0, 3, false},
  };
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    desktop_.events.clear();
    archiver_.calls.clear();
    for (int slot = 0; slot < c.jobs; ++slot)
      SetJob(slot, ("Once" + std::to_string(slot)).c_str(), "10", "00", 2);
    if (c.extra == 1) {
      SetJob(8, "Held", "10", "00", 2);
      JobTable[8].Stop = 1;
      JobTable[8].Done = 1;
    } else if (c.extra == 2) {
      SetJob(8, "Daily", "11", "00", 1);
    } else if (c.extra == 3) {
      JobTable[8].Done = 1;
    }
    ShutdownAfterOnce = c.shutdown_flag;
    archiver_.busy = c.busy;
    clock_.Set(2026, 1, 5, c.due_now ? 10 : 9, 0, 4);
    ScheduleTick();
    std::vector<std::string> shutdown = {"KillTimer 201", "EndSession 1", "PostQuit 0"};
    EXPECT_EQ(desktop_.events == shutdown, c.expected) << c.name;
    if (c.expected) {
      EXPECT_EQ(archiver_.calls.size(), static_cast<size_t>(c.due_now ? c.jobs : 0)) << c.name;
    }
  }
}

TEST_F(ScheduleTickTest, APausedCheckDoesNothingAtAll) {
  SetJob(0, "Daily", "10", "00", 1);
  JobTable[0].Done = 1;
  SetJob(1, "Now", "10", "57", 1);
  ShutdownAfterOnce = 1;
  TickPaused = 1;
  clock_.Set(2026, 1, 5, 10, 57, 4);
  ScheduleTick();
  EXPECT_TRUE(user_.captions.empty());
  EXPECT_EQ(JobTable[0].Done, 1);
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(desktop_.events.empty());
}

TEST_F(ScheduleTickTest, TheRearmRuleClearsDoneLateInHoursSixToTwentyThree) {
  struct Case {
    int hour;
    int minute;
    int every;
    int done_after;
  };
  const Case cases[] = {
      {10, 56, 1, 0}, {10, 59, 0, 0}, {6, 56, 1, 0},  {23, 59, 1, 0},
      {10, 55, 1, 1}, {5, 59, 1, 1},  {10, 57, 2, 1},
  };
  for (const Case& c : cases) {
    SetJob(0, "Job", "10", "00", c.every);
    JobTable[0].Done = 1;
    clock_.Set(2026, 1, 5, c.hour, c.minute, 4);
    ScheduleTick();
    EXPECT_EQ(JobTable[0].Done, c.done_after) << c.hour << ":" << c.minute << " mode " << c.every;
  }
}

TEST_F(ScheduleTickTest, TimeTextIsTheTwentyFourCharacterFormOfTheLocalTime) {
  for (long step : {0L, 3600L * 7 + 61, 86400L * 40 + 59, 86400L * 400 + 3599}) {
    fakes::FakeClock at;
    at.Set(2026, 1, 5, 0, 0, 0);
    at.Advance(step);
    std::tm time = at.now();
    char text[TIME_TEXT_CAPACITY];
    FormatTimeText(time, text);
    EXPECT_STREQ(text, std::asctime(&time));
    EXPECT_EQ(std::string(text).size(), 25u);
  }
}

}  // namespace
}  // namespace app_test
