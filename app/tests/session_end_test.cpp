// The answer to the end of the session and the pass that runs the marked jobs, against the fakes
// under the real backup run. No test ends anything: the desktop only records the requests.

#include "app/session_end.h"

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tests/scheduler_fixture.h"
#include "app/timer_ids.h"

namespace app_test {
namespace {

constexpr uint64_t kLogoff = 0x80000000u;  // ENDSESSION_LOGOFF

class SessionEndTest : public SchedulerTest {
 protected:
  void MarkJob(int slot, const char* title) {
    SetJob(slot, title, "10", "00", 1);
    JobTable[slot].WinEnd = 1;
  }
};

TEST_F(SessionEndTest, TheQuestionComesOnlyAtAShutdownWithAMarkedSlot) {
  struct Case {
    const char* name;
    uint64_t flags;
    int marked_slot;  // -1: none; 8: an empty slot, which still counts
    int answer;
    int32_t expected;
    bool asked;
  };
  const Case cases[] = {
      {"log-off", kLogoff, 0, platform::kAnswerYes, 1, false},
      {"any other flag", 1, 0, platform::kAnswerYes, 1, false},
      {"nothing marked", 0, -1, platform::kAnswerYes, 1, false},
      {"No", 0, 0, platform::kAnswerNo, 1, true},
      {"Yes", 0, 0, platform::kAnswerYes, 0, true},
      {"Yes, the marked slot is empty", 0, 8, platform::kAnswerYes, 0, true},
  };
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    user_.messages.clear();
    desktop_.events.clear();
    if (c.marked_slot == 8)
      JobTable[8].WinEnd = 1;
    else if (c.marked_slot >= 0)
      MarkJob(c.marked_slot, "Mail");
    user_.answers = {c.answer};
    EXPECT_EQ(QueryEndSession(c.flags), c.expected) << c.name;
    ASSERT_EQ(user_.messages.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(user_.messages[0].text, "バックアップしますか？");
      EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
      EXPECT_EQ(user_.messages[0].buttons, platform::kButtonsYesNo);
      EXPECT_EQ(user_.messages[0].owner, MainWindow);
    }
    bool agreed = c.expected == 0;
    EXPECT_EQ(EndSessionPending, agreed ? 1 : 0) << c.name;
    EXPECT_EQ(desktop_.timers.count(kSessionEndTimer), agreed ? 1u : 0u) << c.name;
    EXPECT_EQ(desktop_.Has("SetTimer 202 5000"), agreed) << c.name;
    EXPECT_EQ(desktop_.Has("hold"), agreed) << c.name;
  }
}

TEST_F(SessionEndTest, ATimerThatCannotBeMadeIsReportedAndTheShutdownStaysRefused) {
  MarkJob(0, "Mail");
  desktop_.failing_timers = {kSessionEndTimer};
  EXPECT_EQ(QueryEndSession(0), 0);
  ASSERT_EQ(user_.messages.size(), 2u);
  EXPECT_EQ(user_.messages[1].text, "timer case ERROR(2)");
  EXPECT_EQ(user_.messages[1].owner, MainWindow);
  EXPECT_EQ(EndSessionPending, 1);
  // Ending any other way still asks for the log-off.
  desktop_.events.clear();
  FinishProgram();
  EXPECT_EQ(desktop_.events,
            (std::vector<std::string>{"KillTimer 201", "KillTimer 202", "EndSession 0"}));
}

TEST_F(SessionEndTest, ThePassRunsTheMarkedCompleteSlotsThenShutsDownAndQuits) {
  MarkJob(2, "Mail");
  MarkJob(5, "Held");
  JobTable[5].Stop = 1;
  MarkJob(6, "NoStore");
  JobTable[6].Store[0] = 0;
  MarkJob(7, "Docs");
  SetJob(8, "NotMarked", "10", "00", 1);
  ASSERT_EQ(QueryEndSession(0), 0);
  desktop_.events.clear();

  ScheduleStarted = 1;
  OnMainTimer(kSessionEndTimer);

  EXPECT_EQ(CommandsFor("Mail"), 1);
  EXPECT_EQ(CommandsFor("Docs"), 1);
  EXPECT_EQ(CommandsFor("Held"), 0);
  EXPECT_EQ(archiver_.calls.size(), 2u);
  EXPECT_EQ(JobTable[2].WinEnd, 0);
  EXPECT_EQ(JobTable[5].WinEnd, 0);  // held: not run, but its mark is taken all the same
  EXPECT_EQ(JobTable[6].WinEnd, 1);  // incomplete: never run, keeps its mark
  EXPECT_EQ(JobTable[7].WinEnd, 0);
  EXPECT_EQ(user_.captions,
            (std::vector<std::string>{"Mailを実行中！", "Heldを実行中！", "Docsを実行中！"}));
  EXPECT_EQ(desktop_.events, (std::vector<std::string>{"KillTimer 202", "release", "KillTimer 201",
                                                       "EndSession 1", "PostQuit 0"}));
  EXPECT_EQ(EndSessionPending, 1);
}

TEST_F(SessionEndTest, AnyMarkSumOtherThanZeroAsksButThePassRunsOnlyOne) {
  struct Case {
    int32_t mark;  // WinEnd of the only job, as a settings file may hold it
    bool asked;    // the question counts the sum of the marks
    bool runs;     // the pass runs exactly 1
  };
  const Case cases[] = {
      {0, false, false}, {-1, true, false}, {1, true, true}, {2, true, false}, {3, true, false}};
  for (const Case& c : cases) {
    ResetJobTable();
    MainWindow = FakeMainWindow();
    user_.messages.clear();
    archiver_.calls.clear();
    desktop_.events.clear();
    MarkJob(0, "Mail");
    JobTable[0].WinEnd = c.mark;
    user_.answers = {platform::kAnswerYes};
    EXPECT_EQ(QueryEndSession(0), c.asked ? 0 : 1) << "WinEnd " << c.mark;
    EXPECT_EQ(user_.messages.size(), c.asked ? 1u : 0u) << "WinEnd " << c.mark;
    if (!c.asked)
      continue;
    SessionEndPass();
    EXPECT_EQ(CommandsFor("Mail"), c.runs ? 1 : 0) << "WinEnd " << c.mark;
    EXPECT_EQ(JobTable[0].WinEnd, c.runs ? 0 : c.mark) << "WinEnd " << c.mark;
    // The pass ends the session whether or not it ran anything.
    EXPECT_EQ(desktop_.Count("EndSession 1"), 1) << "WinEnd " << c.mark;
    EXPECT_EQ(desktop_.Count("PostQuit 0"), 1) << "WinEnd " << c.mark;
  }
}

TEST_F(SessionEndTest, TimerMessagesDuringThePassStartNoSecondPass) {
  MarkJob(0, "A");
  MarkJob(1, "B");
  ScheduleStarted = 1;
  ASSERT_EQ(QueryEndSession(0), 0);
  archiver_.while_working = [&](const fakes::ArchiverCall&) {
    // Windows only sends the messages of timers that exist.
    if (desktop_.timers.count(kSessionEndTimer) != 0)
      OnMainTimer(kSessionEndTimer);
  };
  OnMainTimer(kSessionEndTimer);
  EXPECT_EQ(CommandsFor("A"), 1);
  EXPECT_EQ(CommandsFor("B"), 1);
  EXPECT_EQ(desktop_.Count("PostQuit 0"), 1);
  EXPECT_EQ(desktop_.Count("EndSession 1"), 1);
}

TEST_F(SessionEndTest, APassInsideAnotherBackupFindsTheArchiverBusyAndOnlyQuits) {
  MarkJob(0, "A");
  ASSERT_EQ(QueryEndSession(0), 0);
  desktop_.events.clear();
  archiver_.busy = 1;
  SessionEndPass();
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_EQ(JobTable[0].WinEnd, 1);
  EXPECT_EQ(user_.LastCaption(), "Aを実行待ち");
  EXPECT_FALSE(desktop_.Has("EndSession 1"));
  EXPECT_EQ(desktop_.Count("PostQuit 0"), 1);
  archiver_.busy = 0;
  desktop_.events.clear();
  FinishProgram();
  EXPECT_EQ(desktop_.events,
            (std::vector<std::string>{"KillTimer 201", "KillTimer 202", "EndSession 0"}));
}

TEST_F(SessionEndTest, TheQuestionIsAskedOnceWhilePendingAndNotAfterThePass) {
  MarkJob(0, "A");
  JobTable[8].WinEnd = 1;  // incomplete: its mark outlives the pass
  ASSERT_EQ(QueryEndSession(0), 0);
  EXPECT_EQ(QueryEndSession(0), 0);  // before the pass: still held back, no second question
  SessionEndPass();
  EXPECT_EQ(QueryEndSession(0), 1);  // the program's own shutdown request may go on
  EXPECT_EQ(user_.messages.size(), 1u);
}

TEST_F(SessionEndTest, WithTheDialogOpenTheEditsAreWrittenBeforeTheSessionEnds) {
  CopyText(SettingsPath, "C:\\work\\Kelvane.ini");
  DialogOpen = 1;
  SetJob(0, "Edited", "10", "00", 1);
  // A log-off and a shutdown without marked jobs end the session at once: the file has the edits.
  for (uint64_t flags : {kLogoff, uint64_t{0}}) {
    SCOPED_TRACE(flags);
    files_.Remove("C:\\work\\Kelvane.ini");
    EXPECT_EQ(QueryEndSession(flags), 1);
    EXPECT_NE(files_.Contents("C:\\work\\Kelvane.ini").find("Title1=Edited\r\n"),
              std::string::npos);
  }
  // Marked jobs: written at the question, and again at the pass for what was typed meanwhile,
  // before the pass clears WinEnd in memory.
  MarkJob(2, "Mail");
  user_.answers.push_back(platform::kAnswerYes);
  files_.Remove("C:\\work\\Kelvane.ini");
  ASSERT_EQ(QueryEndSession(0), 0);
  EXPECT_NE(files_.Contents("C:\\work\\Kelvane.ini").find("Title3=Mail\r\n"), std::string::npos);
  CopyText(JobTable[0].Comment, "typed meanwhile");
  ScheduleStarted = 1;
  OnMainTimer(kSessionEndTimer);
  std::string written = files_.Contents("C:\\work\\Kelvane.ini");
  EXPECT_NE(written.find("Comment1=typed meanwhile\r\n"), std::string::npos);
  EXPECT_NE(written.find("WinEnd3=1\r\n"), std::string::npos);
  EXPECT_EQ(CommandsFor("Mail"), 1);
}

constexpr const char* kWriteFailed =
    "設定ファイルC:\\work\\Kelvane.iniに書き込めませんでした（読み取り専用、ディスクがいっぱい、"
    "または他のプログラムが開いています）。\n変更は消えずに残っています。";
constexpr const char* kUnsavedReason =
    "Kelvaneの設定を保存できないため、変更が失われないように終了を止めています";

// A settings file that cannot be written with the dialog open: the session does not end, for a
// log-off and a shutdown alike, the user reads why, and the next query writes again.
TEST_F(SessionEndTest, TheSessionEndIsRefusedWhileTheDialogsEditsCannotBeWritten) {
  const std::string path = "C:\\work\\Kelvane.ini";
  CopyText(SettingsPath, path.c_str());
  files_.AddFile(path, "[old]\r\n", platform::kAttributeReadOnly);
  DialogOpen = 1;
  SetJob(0, "Edited", "10", "00", 1);
  for (uint64_t flags : {kLogoff, uint64_t{0}, uint64_t{0x40000000u}}) {
    SCOPED_TRACE(flags);
    user_.messages.clear();
    desktop_.events.clear();
    EXPECT_EQ(QueryEndSession(flags), 0);
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(user_.messages[0].text,
              std::string(kWriteFailed) +
                  "変更が失われないように、Windowsの終了（シャットダウンまたはログオフ）を止め"
                  "ました。\n書き込めるようにしてから、もう一度終了してください。");
    EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
    EXPECT_EQ(user_.messages[0].buttons, platform::kButtonsOk | platform::kIconWarning);
    EXPECT_EQ(user_.messages[0].owner, MainWindow);
    EXPECT_EQ(desktop_.events, std::vector<std::string>{"hold"});
    EXPECT_EQ(desktop_.hold_reason, kUnsavedReason);
    EXPECT_EQ(files_.Contents(path), "[old]\r\n");
    EXPECT_STREQ(JobTable[0].Title, "Edited");
    EXPECT_EQ(EndSessionPending, 0);
  }
  // Writable again: the next query writes, lets go of the hold and lets the log-off go on.
  files_.SetAttributes(path, platform::kAttributeArchive);
  user_.messages.clear();
  desktop_.events.clear();
  EXPECT_EQ(QueryEndSession(kLogoff), 1);
  EXPECT_NE(files_.Contents(path).find("Title1=Edited\r\n"), std::string::npos);
  EXPECT_EQ(desktop_.events, std::vector<std::string>{"release"});
  EXPECT_TRUE(user_.messages.empty());
  desktop_.events.clear();
  EXPECT_EQ(QueryEndSession(kLogoff), 1);
  EXPECT_TRUE(desktop_.events.empty());

  // While marked jobs wait for their pass, a refusal in between gives the pass's reason back.
  MarkJob(2, "Mail");
  user_.answers = {platform::kAnswerYes};
  ASSERT_EQ(QueryEndSession(0), 0);
  files_.SetAttributes(path, platform::kAttributeReadOnly);
  EXPECT_EQ(QueryEndSession(0), 0);
  EXPECT_EQ(desktop_.hold_reason, kUnsavedReason);
  files_.SetAttributes(path, platform::kAttributeArchive);
  desktop_.events.clear();
  EXPECT_EQ(QueryEndSession(0), 0);
  EXPECT_EQ(desktop_.events, std::vector<std::string>{"hold"});
  EXPECT_EQ(desktop_.hold_reason, "Kelvaneが終了時のバックアップを実行します");
}

// The pass writes the edits again; when that fails, the marked jobs still run, but the program
// neither shuts Windows down nor ends, so the dialog and its edits stay.
TEST_F(SessionEndTest, APassWhoseWriteFailsRunsTheJobsButEndsNothing) {
  const std::string path = "C:\\work\\Kelvane.ini";
  CopyText(SettingsPath, path.c_str());
  DialogOpen = 1;
  SetJob(0, "Edited", "10", "00", 1);
  MarkJob(2, "Mail");
  user_.answers = {platform::kAnswerYes};
  ASSERT_EQ(QueryEndSession(0), 0);
  files_.SetAttributes(path, platform::kAttributeReadOnly);
  CopyText(JobTable[0].Comment, "typed meanwhile");
  user_.messages.clear();
  desktop_.events.clear();
  ScheduleStarted = 1;
  OnMainTimer(kSessionEndTimer);
  EXPECT_EQ(CommandsFor("Mail"), 1);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text,
            std::string(kWriteFailed) +
                "変更が失われないように、終了時のバックアップの後のWindowsの終了を取りやめました。"
                "\n書き込めるようにしてから、もう一度終了してください。");
  EXPECT_EQ(desktop_.events, (std::vector<std::string>{"KillTimer 202", "release"}));
  EXPECT_EQ(files_.Contents(path).find("typed meanwhile"), std::string::npos);
  // The user ends the session again once the file can be written: written, and it may go on.
  files_.SetAttributes(path, platform::kAttributeArchive);
  EXPECT_EQ(QueryEndSession(0), 1);
  EXPECT_NE(files_.Contents(path).find("Comment1=typed meanwhile\r\n"), std::string::npos);
}

TEST_F(SessionEndTest, ThePassLeavesOutTheShownSlotWhileItsFieldsShowARefusedText) {
  CopyText(SettingsPath, "C:\\work\\Kelvane.ini");  // the edits can be written
  DialogOpen = 1;
  MarkJob(3, "Shown");
  MarkJob(4, "Other");
  CurrentSlot = 3;
  ShownTextRefused = 1;  // the dialog shows a text slot 3 could not take
  ASSERT_EQ(QueryEndSession(0), 0);
  ScheduleStarted = 1;
  OnMainTimer(kSessionEndTimer);
  EXPECT_EQ(CommandsFor("Shown"), 0);
  EXPECT_EQ(JobTable[3].WinEnd, 1);
  EXPECT_EQ(CommandsFor("Other"), 1);
}

}  // namespace
}  // namespace app_test
