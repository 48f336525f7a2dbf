// The schedule check against a fake clock and a fake archiver under the real backup run: a
// simulated week in ten-second steps, the waiting caption, nested checks, the shutdown test.

#include "app/schedule_tick.h"

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/captions.h"
#include "app/main_window.h"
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

// One event of a timeline over the simulated clock.
struct Step {
  enum Kind {
    kChecks,    // a check every ten seconds
    kBusy,      // the same, with another program's archiver command running all along
    kDialog,    // the settings dialog open, showing slot; the checks come and find it paused
    kSleep,     // the computer sleeps; it comes back with the resume message
    kResume,    // the same where the running time goes on in sleep: the resume message alone
    kSetClock,  // the user sets the clock forward or back by seconds
  } kind;
  long seconds;
  int slot = 0;
  std::function<void()> edit = nullptr;  // what the user changes in the dialog, if anything
};

struct TimelineJob {
  int slot;
  const char* title;
  const char* hour;
  const char* minute;
  int every;
  const char* days = "0000000";
  long takes = 0;      // seconds its backup takes
  bool pumps = false;  // the archiver keeps the timer messages coming meanwhile
};

class ScheduleTimelineTest : public ScheduleTickTest {
 protected:
  void Checks(long seconds) {
    for (long passed = 0; passed < seconds; passed += 10) {
      ScheduleTick();
      clock_.Advance(10);
    }
  }

  // Every start recorded by title; a long backup moves the clock on, with nested checks when
  // it pumps messages.
  void Prepare(const std::vector<TimelineJob>& jobs) {
    std::map<std::string, TimelineJob> by_title;
    for (const TimelineJob& job : jobs) {
      SetJob(job.slot, job.title, job.hour, job.minute, job.every, job.days);
      by_title.emplace(job.title, job);
    }
    archiver_.while_working = [this, by_title](const fakes::ArchiverCall& call) {
      size_t end = call.command_line.find(".lzh\"");
      size_t begin = call.command_line.rfind('\\', end) + 1;
      std::string title = call.command_line.substr(begin, end - begin);
      const std::tm& now = clock_.now();
      starts_[title].emplace_back(now.tm_mday, now.tm_hour, now.tm_min);
      const TimelineJob& job = by_title.at(title);
      if (!job.pumps) {
        clock_.Advance(job.takes);
        return;
      }
      for (long passed = 0; passed < job.takes; passed += 10) {
        clock_.Advance(10);
        ScheduleTick();
      }
    };
  }

  void Play(const std::vector<Step>& timeline) {
    for (const Step& step : timeline) {
      switch (step.kind) {
        case Step::kChecks:
          Checks(step.seconds);
          break;
        case Step::kBusy:
          archiver_.busy = 1;
          Checks(step.seconds);
          archiver_.busy = 0;
          break;
        case Step::kDialog:
          // As the dialog does: it shows the slot, which clears its Done, takes the edits, and
          // hands back to the schedule with タイマセット.
          desktop_.in_dialog = [&] {
            DialogOpen = 1;
            JobTable[step.slot].Done = 0;
            if (step.edit)
              step.edit();
            Checks(step.seconds);
            TickPaused = 0;
            DialogOpen = 0;
          };
          OnQueryOpen();
          desktop_.in_dialog = nullptr;
          break;
        case Step::kSleep:
          clock_.Jump(step.seconds);
          OnPowerBroadcast(kPowerResumeAutomatic);
          break;
        case Step::kResume:
          clock_.Advance(step.seconds);
          OnPowerBroadcast(kPowerResumeSuspend);
          break;
        case Step::kSetClock:
          clock_.Jump(step.seconds);
          break;
      }
    }
  }
};

TEST_F(ScheduleTimelineTest, EveryDueStartTimeRunsOnceAndLateRatherThanNever) {
  using Starts = std::vector<Start>;
  struct Case {
    const char* name;
    std::vector<TimelineJob> jobs;
    struct {
      int hour, minute, second;
    } first;  // the first check, on Monday the 5th
    std::vector<Step> timeline;
    std::map<std::string, Starts> expected;  // a job not named here never starts
  };
  // A ten o'clock backup takes two minutes, holding the thread or keeping the checks coming.
  auto long_backup = [](const char* name, bool pumps) {
    return Case{name,
                {{0, "Long", "10", "00", 1, "0000000", 120, pumps},
                 {1, "Next", "10", "01", 1},
                 {2, "OnceNext", "10", "01", 2}},
                {9, 59, 54},
                {{Step::kChecks, 300}},
                {{"Long", {{5, 10, 0}}}, {"Next", {{5, 10, 2}}}, {"OnceNext", {{5, 10, 2}}}}};
  };
  const Case cases[] = {
      long_backup("a two-minute backup holds the thread", false),
      long_backup("a backup keeps the checks coming while it runs", true),
      {"another archiver command runs over both start minutes",
       {{0, "Daily", "10", "00", 1}, {1, "Once", "10", "01", 2}},
       {9, 59, 34},
       {{Step::kChecks, 20}, {Step::kBusy, 180}, {Step::kChecks, 60}},
       {{"Daily", {{5, 10, 2}}}, {"Once", {{5, 10, 2}}}}},
      {"the dialog open across the start minute",
       {{0, "Daily", "01", "39", 1}, {1, "Once", "01", "39", 2}},
       {1, 37, 4},
       {{Step::kChecks, 60}, {Step::kDialog, 120}, {Step::kChecks, 60}},
       {{"Daily", {{5, 1, 40}}}, {"Once", {{5, 1, 40}}}}},
      {"the dialog shows the slots inside their start minute",
       {{0, "Daily", "10", "00", 1}, {1, "Once", "10", "00", 2}},
       {9, 59, 54},
       {{Step::kChecks, 20}, {Step::kDialog, 10, 0}, {Step::kDialog, 10, 1}, {Step::kChecks, 60}},
       {{"Daily", {{5, 10, 0}}}, {"Once", {{5, 10, 0}}}}},
      {"the dialog moves a start time and changes a mode",
       {{0, "Moved", "10", "00", 1}, {1, "Mode", "10", "00", 2}},
       {9, 59, 54},
       {{Step::kChecks, 20},
        {Step::kDialog, 10, 0, [] { CopyText(JobTable[0].Minute, "05"); }},
        {Step::kDialog, 10, 1, [] { JobTable[1].Every = 1; }},
        {Step::kChecks, 360}},
       {{"Moved", {{5, 10, 0}, {5, 10, 5}}}, {"Mode", {{5, 10, 0}, {5, 10, 0}}}}},
      {"asleep over the start minute",
       {{0, "Daily", "10", "00", 1}, {1, "Once", "10", "00", 2}},
       {9, 59, 44},
       {{Step::kChecks, 10}, {Step::kSleep, 70}, {Step::kChecks, kDay}},
       {{"Daily", {{5, 10, 1}, {6, 10, 0}}}, {"Once", {{6, 10, 0}}}}},
      {"asleep until the start minute of the next day",
       {{0, "Daily", "10", "00", 1}},
       {9, 59, 54},
       {{Step::kChecks, 1800}, {Step::kSleep, kDay - 1780}, {Step::kChecks, 60}},
       {{"Daily", {{5, 10, 0}, {6, 10, 0}}}}},
      {"asleep for two days",
       {{0, "Daily", "10", "00", 1}},
       {9, 59, 54},
       {{Step::kChecks, 20}, {Step::kSleep, 2 * kDay + 3600}, {Step::kChecks, 60}},
       {{"Daily", {{5, 10, 0}, {7, 11, 0}}}}},
      {"the clock set forward over the start minute",
       {{0, "Daily", "10", "00", 1}, {1, "Once", "10", "00", 2}},
       {9, 59, 44},
       {{Step::kChecks, 10}, {Step::kSetClock, 70}, {Step::kChecks, 120}},
       {{"Daily", {{5, 10, 1}}}}},
      {"the clock set back an hour",
       {{0, "Daily", "10", "00", 1},
        {1, "Once", "10", "00", 2},
        {2, "Monday", "10", "00", 0, "0100000"}},
       {9, 59, 54},
       {{Step::kChecks, 1800}, {Step::kSetClock, -3600}, {Step::kChecks, 2400}},
       {{"Daily", {{5, 10, 0}}}, {"Once", {{5, 10, 0}}}, {"Monday", {{5, 10, 0}}}}},
      // Start times of the day before do not run late on the next.
      {"midnight inside a long backup",
       {{0, "Late", "23", "58", 1, "0000000", 180},
        {1, "BeforeMidnight", "23", "59", 1},
        {2, "AfterMidnight", "00", "00", 1}},
       {23, 57, 54},
       {{Step::kChecks, 300}},
       {{"Late", {{5, 23, 58}}}, {"AfterMidnight", {{6, 0, 1}}}}},
  };
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    starts_.clear();
    archiver_.busy = 0;
    Prepare(c.jobs);
    clock_.Set(2026, 1, 5, c.first.hour, c.first.minute, c.first.second);
    Play(c.timeline);
    for (const TimelineJob& job : c.jobs) {
      auto expected = c.expected.find(job.title);
      EXPECT_EQ(starts_[job.title], expected == c.expected.end() ? Starts{} : expected->second)
          << c.name << ": " << job.title;
    }
  }
}

TEST_F(ScheduleTimelineTest, ALateRunsReportHasTheTimeItRan) {
  Prepare({{0, "Long", "10", "00", 1, "0000000", 120}, {1, "Next", "10", "01", 1}});
  clock_.Set(2026, 1, 5, 9, 59, 54);
  Play({{Step::kChecks, 300}});
  EXPECT_NE(files_.Contents("D:\\store\\Next.rst").find(" 1月 5日 10時 2分"), std::string::npos);
}

TEST_F(ScheduleTimelineTest, OnlyAGapOfTheProgramsOwnLetsAOnceJobRunLateAndShutDown) {
  struct Case {
    const char* name;
    std::vector<Step> gap;  // from 10:59:54, over the second job's start minute
    bool runs_late;
  };
  const Case cases[] = {
      // Showing the first job would clear its Done; the dialog shows the second.
      {"the dialog", {{Step::kDialog, 120, 1}}, true},
      {"the busy archiver", {{Step::kBusy, 120}}, true},
      {"asleep", {{Step::kSleep, 120}}, false},
      {"the clock set forward", {{Step::kSetClock, 120}}, false},
      {"asleep while it waits for the archiver", {{Step::kBusy, 30}, {Step::kSleep, 90}}, false},
      {"woken where the running time counts the sleep", {{Step::kResume, 120}}, false},
  };
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    desktop_.events.clear();
    starts_.clear();
    Prepare({{0, "First", "10", "00", 2}, {1, "Second", "11", "00", 2}});
    ShutdownAfterOnce = 1;
    clock_.Set(2026, 1, 5, 9, 59, 54);
    Play({{Step::kChecks, 3600}});  // First runs at 10:00; the last check is at 10:59:44
    ASSERT_EQ(starts_["First"].size(), 1u) << c.name;
    Play(c.gap);
    Play({{Step::kChecks, 30}});
    EXPECT_EQ(starts_["Second"].size(), c.runs_late ? 1u : 0u) << c.name;
    EXPECT_EQ(desktop_.Has("EndSession 1"), c.runs_late) << c.name;
  }
}

TEST_F(ScheduleTimelineTest, OtherPowerEventsAreNoResume) {
  Prepare({{0, "Once", "10", "01", 2}});
  clock_.Set(2026, 1, 5, 9, 59, 54);
  Play({{Step::kChecks, 60}});
  // A check held back by a backup or the dialog, and a suspend or power-setting notice meanwhile.
  clock_.Advance(70);
  OnPowerBroadcast(0x4);     // PBT_APMSUSPEND
  OnPowerBroadcast(0x8013);  // PBT_POWERSETTINGCHANGE
  Play({{Step::kChecks, 10}});
  EXPECT_EQ(starts_["Once"], (std::vector<Start>{{5, 10, 2}}));
}

TEST_F(ScheduleTickTest, ModesOutsideZeroToTwoFollowTheDueAndRearmRules) {
  struct Case {
    int every;
    const char* days;
    std::vector<Start> expected;  // Monday the 5th and Tuesday the 6th at 10:00
    int once_done;                // what the shutdown test counts as a done once-job
  };
  const Case cases[] = {
      // Not above 0: the days decide, and it is re-armed like a weekday job.
      {-1, "0110000", {{5, 10, 0}, {6, 10, 0}}, 0},
      {-1, "0010000", {{6, 10, 0}}, 0},
      // Once: due on any day, never re-armed, counted by the shutdown test.
      {2, "0000000", {{5, 10, 0}}, 1},
      // Above 2: due on any day and never re-armed like a once-job, but not counted as one.
      {3, "0000000", {{5, 10, 0}}, 0},
  };
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    starts_.clear();
    desktop_.events.clear();
    SetJob(0, "Job", "10", "00", c.every, c.days);
    clock_.Set(2026, 1, 5, 9, 59, 54);
    RunChecksFor(kDay + 60);
    EXPECT_EQ(starts_["Job"], c.expected) << "Every " << c.every << " days " << c.days;
    // With the flag set the shutdown follows once the only active job counts as done.
    ShutdownAfterOnce = 1;
    ScheduleTick();
    EXPECT_EQ(desktop_.Has("EndSession 1"), c.once_done == 1) << "Every " << c.every;
  }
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

TEST_F(ScheduleTickTest, AJobWhoseMinutePassesWhileTheArchiverIsBusyRunsOnceItIsFree) {
  SetJob(3, "Mail", "10", "00", 1);
  clock_.Set(2026, 1, 5, 10, 0, 4);
  archiver_.busy = 1;
  RunChecksFor(90);
  EXPECT_EQ(user_.LastCaption(), "Mailを実行待ち");
  EXPECT_EQ(JobTable[3].Done, 0);

  archiver_.busy = 0;
  RunChecksFor(kDay);
  EXPECT_EQ(starts_["Mail"], (std::vector<Start>{{5, 10, 1}, {6, 10, 0}}));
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
    ResetJobTable();  // each case a first check, with no earlier one to catch up from
    MainWindow = FakeMainWindow();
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
