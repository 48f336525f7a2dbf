// The settings dialog's display, checks and commands, against fake controls.

#include <functional>
#include <string>
#include <vector>

#include "jobs/settings_file.h"
#include "backup/result_report.h"
#include "ui/tests/ui_test_support.h"

namespace {

using ui_test::DialogTest;

// Runs the settings dialog's procedures and button commands against recording fakes for controls,
// messages, archiver and files. A test prepares the global job table and CurrentSlot, calls Open,
// sends commands with Click or field text with Type, and then compares the slot, the control
// states, the messages shown and the calls recorded. The table and flags such as TickPaused and
// ShutdownAfterOnce belong to the whole program, so what is set before Open is what the dialog
// first displays. DialogCloseTest adds a settings path, because the closing commands write the
// settings. The message texts here must equal the program's exactly.
constexpr const char* kBadTime = "時間設定が矛盾してます";
constexpr const char* kHeld = "保留中です";
constexpr const char* kIncomplete = "指定が不完全です";
constexpr const char* kTooLong = "フォルダ名が長すぎます";
constexpr const char* kNotOnce = "変更できません。１回以外の指定があります";

// CurrentSlot counts from 0 while the list labels count from 1, so slot 5 is the entry labelled
// "6". The test never sets WildName, yet the field must show "*.*".
TEST_F(DialogTest, OpeningPausesTheScheduleFillsTheListAndShowsTheSlot) {
  CurrentSlot = 5;
  CopyText(Slot(5).Title, "six");
  Slot(5).Done = 1;
  Open();
  EXPECT_EQ(TickPaused, 1);
  EXPECT_EQ(DialogOpen, 1);
  EXPECT_EQ(user_.LastCaption(), "Kelvane停止中");
  EXPECT_EQ(controls_.entries,
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(controls_.selected, 5);
  EXPECT_EQ(controls_.texts[IDC_TITLE], "six");
  EXPECT_EQ(controls_.texts[IDC_WILDNAME], "*.*");
  EXPECT_EQ(Slot(5).Done, 0);  // showing a slot runs its field commands
  EXPECT_TRUE(controls_.accepting_drops);
}

// ShowSlot is called directly on a slot altered in memory, so each row checks the mapping from
// stored values to controls without any click in between.
TEST_F(DialogTest, ShowSlotSetsFlagsRadiosAndDayBoxes) {
  struct Case {
    int32_t every, stop, update, win_end;
    int checked_radio;  // 0: none
    bool days_enabled;
  };
  // Every picks the radio: 1 is daily, 0 is weekdays, and both 2 and 5 count as once. The other
  // flags act only on exactly 1, so Stop 2 leaves the hold box unchecked and Update 5 shows as
  // overwriting everything.
  const Case cases[] = {
      {1, 1, 1, 1, IDC_DAILY, false}, {0, 2, 0, 0, IDC_WEEKDAYS, true},
      {2, 0, 5, 2, IDC_ONCE, false},  {5, 1, 0, 1, IDC_ONCE, false},
      {-1, 0, 1, 0, 0, true},  // no radio; the day boxes keep what they had (enabled here)
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.every);
    Slot(3).Every = c.every;
    Slot(3).Stop = c.stop;
    Slot(3).Update = c.update;
    Slot(3).WinEnd = c.win_end;
    Slot(3).Days[2] = 1;
    Slot(3).Days[3] = 2;
    // Drops the enabled states recorded for the row before. The row with Every 5 disables the day
    // boxes, so without this the last row, which must not touch them, would find them disabled.
    controls_.enabled.clear();
    CurrentSlot = 3;
    ShowSlot(dialog_, 3);
    EXPECT_EQ(controls_.selected, 3);
    EXPECT_EQ(controls_.Checked(IDC_HOLD), c.stop == 1);
    EXPECT_EQ(controls_.Checked(IDC_NEWER_ONLY), c.update == 1);
    EXPECT_EQ(controls_.Checked(IDC_OVERWRITE_ALL), c.update != 1);
    EXPECT_EQ(controls_.Checked(IDC_RUN_AT_END), c.win_end == 1);
    for (int id : {IDC_DAILY, IDC_WEEKDAYS, IDC_ONCE})
      EXPECT_EQ(controls_.Checked(id), id == c.checked_radio) << id;
    // The day boxes have consecutive ids, so Days[k] belongs to IDC_SUNDAY + k. Renumbering these
    // ids would break this loop and the index arithmetic in the other tests.
    for (int id = IDC_SUNDAY; id <= IDC_SATURDAY; ++id)
      EXPECT_EQ(controls_.Enabled(id), c.days_enabled) << id;
    EXPECT_TRUE(controls_.Checked(IDC_SUNDAY + 2));
    EXPECT_FALSE(controls_.Checked(IDC_SUNDAY + 3));  // only a flag of 1 checks its box
  }
}

// The box is usable only while all nine slots have Every 2, so the whole table is set before Open
// makes its first display.
TEST_F(DialogTest, ShutdownBoxFollowsEveryOneOfTheNineSlots) {
  for (JobSlot& slot : JobTable)
    slot.Every = 2;
  ShutdownAfterOnce = 1;
  Open();
  EXPECT_TRUE(controls_.Enabled(IDC_SHUTDOWN));
  EXPECT_TRUE(controls_.Checked(IDC_SHUTDOWN));

  Slot(7).Every = 1;  // an empty slot counts too
  ShowSlot(dialog_, CurrentSlot);
  // Displaying a slot clears the flag itself and not just the check mark, so the program does not
  // keep a shutdown request that the dialog no longer shows.
  EXPECT_EQ(ShutdownAfterOnce, 0);
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));
  EXPECT_FALSE(controls_.Checked(IDC_SHUTDOWN));

  Slot(7).Every = 2;  // ShowSlot never enables the box again
  ShowSlot(dialog_, CurrentSlot);
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));
}

TEST_F(DialogTest, NextAndPreviousWrapAround) {
  Open();
  // Next and Previous count from this global, not from the list's selection, so setting it is
  // enough to start at the last slot: 8 steps forward to 0, and 0 steps back to 8.
  CurrentSlot = 8;
  Click(IDC_NEXT);
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_EQ(controls_.selected, 0);
  Click(IDC_PREVIOUS);
  EXPECT_EQ(CurrentSlot, 8);
  EXPECT_EQ(controls_.selected, 8);
  Click(IDC_PREVIOUS);
  EXPECT_EQ(CurrentSlot, 7);
}

TEST_F(DialogTest, StartTimeIsReadAsAtoiReadsIt) {
  struct Case {
    const char* hour;
    const char* minute;
    int valid;
  };
  // atoi skips leading blanks, accepts a sign, stops at the first other character and gives 0 for
  // an empty text. So "7x" is 7, " 9" is 9 and "+1" is 1, all within 0 to 23 and 0 to 59, while
  // 24, -1, 60 and 99 fall outside.
  const Case cases[] = {{"", "", 1},    {"7x", "5", 1}, {"23", "59", 1}, {" 9", "+1", 1},
                        {"24", "0", 0}, {"-1", "0", 0}, {"0", "60", 0},  {"99", "0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hour) + ":" + c.minute);
    user_.messages.clear();
    // The texts go straight into the slot because CheckStartTime takes its values from there; no
    // edit command runs in this test.
    CopyText(Slot(0).Hour, c.hour);
    CopyText(Slot(0).Minute, c.minute);
    EXPECT_EQ(CheckStartTime(dialog_, 0), c.valid);
    EXPECT_EQ(user_.messages.size(), c.valid ? 0u : 1u);
    if (!c.valid) {
      EXPECT_EQ(LastMessage(), kBadTime);
      EXPECT_EQ(user_.messages.back().caption, "Kelvane Message");
      EXPECT_EQ(user_.messages.back().buttons, platform::kButtonsOk);
      EXPECT_EQ(user_.messages.back().owner, dialog_);
    }
  }
}

TEST_F(DialogTest, BadTimeBlocksNextPreviousRunNowAndOkButNotTheList) {
  FillSlot(2);
  CurrentSlot = 2;
  Open();
  // "24" fits the two characters of the field, so it does reach the slot. The range is checked
  // only when a command wants to leave or run the slot.
  Type(IDC_HOUR, "24");
  // 1 is the id of the OK button.
  for (int id : {IDC_NEXT, IDC_PREVIOUS, IDC_RUN_NOW, 1}) {
    SCOPED_TRACE(id);
    user_.messages.clear();
    Click(id);
    EXPECT_EQ(CurrentSlot, 2);
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), kBadTime);
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(controls_.end_results.empty());
  EXPECT_EQ(TickPaused, 1);

  // The list command reads the selection, so the selection has to be set before the click. This
  // way of leaving a slot skips the time check, so slot 2 may keep its "24".
  controls_.selected = 6;  // the user picks "7" in the list
  Click(IDC_SLOT_LIST);
  EXPECT_EQ(CurrentSlot, 6);
  EXPECT_EQ(controls_.texts[IDC_HOUR], Slot(6).Hour);
}

TEST_F(DialogTest, EditFieldsCopyIntoTheSlotWithTheirBuffersAndSomeResetDone) {
  struct Case {
    int id;
    size_t capacity;
    bool resets_done;
    bool cut;  // a longer text is cut; otherwise it is refused and the field keeps "12"
    char* (*field)(JobSlot&);
  };
  // The capacity counts the terminating zero, so a cut Comment keeps 259 characters and a cut
  // WildName 127. Fields whose cut text would mean something else, such as a folder or an hour,
  // refuse the text instead.
  const Case cases[] = {
      {IDC_BACKUP, 260, false, false, [](JobSlot& s) { return s.Backup; }},
      {IDC_STORE, 260, false, false, [](JobSlot& s) { return s.Store; }},
      {IDC_HOUR, 3, false, false, [](JobSlot& s) { return s.Hour; }},
      {IDC_MINUTE, 3, true, false, [](JobSlot& s) { return s.Minute; }},
      {IDC_TITLE, 260, true, false, [](JobSlot& s) { return s.Title; }},
      {IDC_COMMENT, 260, true, true, [](JobSlot& s) { return s.Comment; }},
      {IDC_WILDNAME, 128, true, true, [](JobSlot& s) { return s.WildName; }},
  };
  Open();
  // Longer than the largest buffer of 260, so it overflows every field in the table.
  const std::string long_text(300, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Set again for each row, because an earlier row may have reset it. Only then does a 1 left
    // after typing show that this field leaves Done alone.
    Slot(0).Done = 1;
    Type(c.id, "12");
    EXPECT_STREQ(c.field(Slot(0)), "12");
    EXPECT_EQ(Slot(0).Done, c.resets_done ? 0 : 1);
    Type(c.id, long_text);
    EXPECT_EQ(std::string(c.field(Slot(0))), c.cut ? long_text.substr(0, c.capacity - 1) : "12");
    // Puts a fitting text back, so that no overlong text stays in the control while later rows
    // run.
    Type(c.id, "12");
  }
  EXPECT_FALSE(Click(4242));  // no command
}

TEST_F(DialogTest, FolderTypedLongerThanItsFieldIsRefusedAndNeverMade) {
  FillSlot(0);
  Open();
  // Three characters of drive and 300 of name make 303, well above the 259 that fit in Store
  // beside the terminating zero.
  std::string long_store = "D:\\" + std::string(300, 'a');
  Type(IDC_STORE, long_store);
  EXPECT_STREQ(Slot(0).Store, "D:\\save");  // the slot keeps the last path that fitted
  // 1 is OK and 2 is Cancel. Even Cancel, which skips the other checks, must refuse here, because
  // saving would store a path the user did not type.
  for (int id : {IDC_NEXT, IDC_PREVIOUS, IDC_RUN_NOW, 1, 2}) {
    user_.messages.clear();
    Click(id);
    ASSERT_EQ(user_.messages.size(), 1u) << id;
    EXPECT_EQ(LastMessage(), kTooLong);
  }
  // The slot list, too, leaves the slot only once the field is mended; it shows the slot again.
  controls_.selected = 4;
  user_.messages.clear();
  Click(IDC_SLOT_LIST);
  EXPECT_EQ(LastMessage(), kTooLong);
  EXPECT_EQ(controls_.selected, 0);
  EXPECT_EQ(controls_.texts[IDC_STORE], long_store);  // what the user typed stays in the field
  // Checked after all the commands above, so neither a folder nor a settings file was written by
  // any of them.
  EXPECT_TRUE(files_.created.empty());
  EXPECT_TRUE(files_.replaced.empty());
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_TRUE(controls_.end_results.empty());

  Type(IDC_STORE, "D:\\save");  // a path that fits lets the slot go
  // 283 characters, too long for Backup as well. Restore has to refuse it before the archiver is
  // called.
  Type(IDC_BACKUP, "C:\\" + std::string(280, 'b'));
  user_.messages.clear();
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), kTooLong);
  EXPECT_TRUE(archiver_.calls.empty());
  Type(IDC_BACKUP, "C:\\data");
  Click(IDC_NEXT);
  EXPECT_EQ(CurrentSlot, 1);
}

TEST_F(DialogTest, ScheduleRadiosSetEveryTheDayBoxesAndTheShutdownBox) {
  // With every slot at 2, the slot shown alone decides the shutdown box in the first three clicks.
  for (JobSlot& slot : JobTable)
    slot.Every = 2;
  Open();
  Click(IDC_DAILY);
  EXPECT_EQ(Slot(0).Every, 1);
  EXPECT_TRUE(controls_.Checked(IDC_DAILY));
  EXPECT_FALSE(controls_.Checked(IDC_ONCE));
  EXPECT_FALSE(controls_.Enabled(IDC_SUNDAY));
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));

  Click(IDC_WEEKDAYS);
  EXPECT_EQ(Slot(0).Every, 0);
  EXPECT_TRUE(controls_.Checked(IDC_WEEKDAYS));
  EXPECT_FALSE(controls_.Checked(IDC_DAILY));
  EXPECT_TRUE(controls_.Enabled(IDC_SATURDAY));
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));

  Click(IDC_ONCE);  // every slot is a once-only job again
  EXPECT_EQ(Slot(0).Every, 2);
  EXPECT_TRUE(controls_.Checked(IDC_ONCE));
  EXPECT_FALSE(controls_.Enabled(IDC_SATURDAY));
  EXPECT_TRUE(controls_.Enabled(IDC_SHUTDOWN));

  // Changed in memory behind the dialog's back. The next radio click looks through the whole table
  // again, so slot 0 being once-only no longer suffices.
  Slot(4).Every = 0;
  Click(IDC_DAILY);
  Click(IDC_ONCE);  // slot 5 is weekday-based: the box stays disabled
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));
}

TEST_F(DialogTest, ShutdownBoxRefusesWhileAnySlotIsNotOnceAndAlwaysSwitchesOff) {
  for (JobSlot& slot : JobTable)
    slot.Every = 2;
  Open();
  Click(IDC_SHUTDOWN);
  EXPECT_EQ(ShutdownAfterOnce, 1);
  EXPECT_TRUE(controls_.Checked(IDC_SHUTDOWN));

  Click(IDC_DAILY);  // checked but disabled; the flag stays until the next display
  EXPECT_EQ(ShutdownAfterOnce, 1);
  EXPECT_TRUE(controls_.Checked(IDC_SHUTDOWN));
  EXPECT_FALSE(controls_.Enabled(IDC_SHUTDOWN));

  // The command is delivered although the box is disabled, so the handler's own rule is what gets
  // tested: a flag of 1 always goes to 0, whatever the schedules are.
  Click(IDC_SHUTDOWN);  // switching off always works
  EXPECT_EQ(ShutdownAfterOnce, 0);
  EXPECT_FALSE(controls_.Checked(IDC_SHUTDOWN));
  EXPECT_TRUE(user_.messages.empty());

  // Switching on is a different matter: slot 0 is still daily from the click above, so the flag
  // stays 0 and the message tells why.
  Click(IDC_SHUTDOWN);
  EXPECT_EQ(ShutdownAfterOnce, 0);
  EXPECT_FALSE(controls_.Checked(IDC_SHUTDOWN));
  EXPECT_EQ(LastMessage(), kNotOnce);
}

TEST_F(DialogTest, UpdateRadiosAndFlagToggles) {
  Open();
  Click(IDC_NEWER_ONLY);
  EXPECT_EQ(Slot(0).Update, 1);
  EXPECT_TRUE(controls_.Checked(IDC_NEWER_ONLY));
  EXPECT_FALSE(controls_.Checked(IDC_OVERWRITE_ALL));
  Click(IDC_OVERWRITE_ALL);
  EXPECT_EQ(Slot(0).Update, 0);
  EXPECT_FALSE(controls_.Checked(IDC_NEWER_ONLY));
  EXPECT_TRUE(controls_.Checked(IDC_OVERWRITE_ALL));

  struct Case {
    int id;
    int32_t* value;
  };
  // Each row points at the stored value its box controls. The toggle turns 1 into 0 and anything
  // else into 1, so a starting value of 2 goes to 1 and then to 0.
  const Case cases[] = {{IDC_SUNDAY, &Slot(0).Days[0]},
                        {IDC_SUNDAY + 3, &Slot(0).Days[3]},
                        {IDC_SATURDAY, &Slot(0).Days[6]},
                        {IDC_HOLD, &Slot(0).Stop},
                        {IDC_RUN_AT_END, &Slot(0).WinEnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    *c.value = 2;  // a value read from the file that is not 1: one click makes it 1
    Click(c.id);
    EXPECT_EQ(*c.value, 1);
    EXPECT_TRUE(controls_.Checked(c.id));
    Click(c.id);
    EXPECT_EQ(*c.value, 0);
    EXPECT_FALSE(controls_.Checked(c.id));
  }
}

TEST_F(DialogTest, ClearLeavesTimeScheduleUpdateAndMondayToSaturday) {
  FillSlot(0);
  CopyText(Slot(0).Comment, "note");
  CopyText(Slot(0).WildName, "*.doc");
  Slot(0).Stop = 1;
  Slot(0).WinEnd = 1;
  Slot(0).Update = 1;
  Slot(0).Every = 0;
  for (int32_t& day : Slot(0).Days)
    day = 1;
  Open();
  // Set after Open, because displaying the slot already resets Done; set earlier, it could not
  // show that clearing resets it too.
  Slot(0).Done = 1;
  Click(IDC_CLEAR);
  const JobSlot& s = Slot(0);
  EXPECT_STREQ(s.Title, "");
  EXPECT_STREQ(s.Comment, "");
  EXPECT_STREQ(s.Backup, "");
  EXPECT_STREQ(s.Store, "");
  // Clearing puts the default pattern back instead of an empty text, unlike the other text fields.
  EXPECT_STREQ(s.WildName, "*.*");
  EXPECT_EQ(controls_.texts[IDC_WILDNAME], "*.*");
  EXPECT_EQ(controls_.texts[IDC_BACKUP], "");
  EXPECT_EQ(s.Stop, 0);
  EXPECT_EQ(s.WinEnd, 0);
  EXPECT_EQ(s.Days[0], 0);
  EXPECT_FALSE(controls_.Checked(IDC_SUNDAY));
  EXPECT_FALSE(controls_.Checked(IDC_HOLD));
  EXPECT_FALSE(controls_.Checked(IDC_RUN_AT_END));
  // Of the seven day flags only Days[0], Sunday, is cleared; the other six keep both their value
  // and their check mark.
  for (int k = 1; k < 7; ++k) {
    EXPECT_EQ(s.Days[k], 1);
    EXPECT_TRUE(controls_.Checked(IDC_SUNDAY + k));
  }
  EXPECT_STREQ(s.Hour, "10");
  EXPECT_STREQ(s.Minute, "30");
  EXPECT_EQ(s.Update, 1);
  EXPECT_EQ(s.Every, 0);
  EXPECT_EQ(s.Done, 0);
}

TEST_F(DialogTest, RunNowRefusesHeldAndIncompleteSlotsAndAsksFirst) {
  struct Case {
    int32_t stop;
    bool complete;
    int answer;
    std::vector<std::string> texts;
    size_t archiver_calls;
  };
  const std::string ask = "バックアップを実行します。いいですか？";
  const Case cases[] = {
      {1, true, platform::kAnswerYes, {kHeld}, 0},
      {2, true, platform::kAnswerYes, {kHeld}, 0},  // any Stop above 0 holds the job
      {0, false, platform::kAnswerYes, {kIncomplete}, 0},
      {0, true, platform::kAnswerNo, {ask}, 0},
      {0, true, platform::kAnswerYes, {ask}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    // An earlier row may have emptied the Title or run the job, so each row starts from a fresh
    // table.
    ResetJobTable();
    FillSlot(0);
    if (!c.complete)
      Slot(0).Title[0] = 0;
    Slot(0).Stop = c.stop;
    Open();
    user_.messages.clear();
    archiver_.calls.clear();
    // The answer must be waiting before the click, because the question is asked and answered
    // within it.
    user_.answers = {c.answer};
    Click(IDC_RUN_NOW);
    std::vector<std::string> shown;
    // Compares no more messages than the row expects: in the last row the job really goes on to
    // run and may show messages of its own after the question.
    for (size_t i = 0; i < user_.messages.size() && i < c.texts.size(); ++i)
      shown.push_back(user_.messages[i].text);
    EXPECT_EQ(shown, c.texts);
    if (!user_.messages.empty()) {
      // A question offers Yes and No, a refusal only OK.
      EXPECT_EQ(user_.messages[0].buttons,
                c.texts[0] == ask ? platform::kButtonsYesNo : platform::kButtonsOk);
    }
    EXPECT_EQ(archiver_.calls.size(), c.archiver_calls);
    if (!archiver_.calls.empty()) {
      EXPECT_EQ(archiver_.calls[0].owner, dialog_);
    }
  }
}

TEST_F(DialogTest, RestoreRefusesHeldSlotsEvenWithABadTimeAndAsksFirst) {
  FillSlot(0);
  Slot(0).Stop = 2;
  // An hour of 99 would stop Run Now, so it shows that restoring depends on the hold and the
  // names, not on the time.
  CopyText(Slot(0).Hour, "99");
  Open();
  Click(IDC_RESTORE);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(LastMessage(), kHeld);

  Slot(0).Stop = 0;
  user_.messages.clear();
  user_.answers = {platform::kAnswerNo};
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), "リストアを実行します。いいですか？");
  EXPECT_TRUE(archiver_.calls.empty());

  user_.answers = {platform::kAnswerYes};
  Click(IDC_RESTORE);  // no time check on restore
  ASSERT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(archiver_.calls[0].command_line.substr(0, 2), "x ");

  // Emptied directly in the slot. Restore must notice the missing Store when clicked, even though
  // no field command ran.
  Slot(0).Store[0] = 0;
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), kIncomplete);
}

TEST_F(DialogTest, ResultShowsTheStoredReport) {
  Open();
  Click(IDC_RESULT);
  EXPECT_EQ(LastMessage(), "まだ実行していません");
}

// A result kept in memory (its report could not be stored) belongs to the job whose Title and
// Store made it: a slot that now names other files shows that job's own report, never it.
TEST_F(DialogTest, AResultKeptInMemoryIsNotShownForAnotherJob) {
  // The change is a stored function because each row acts on the open dialog in its own way; kept
  // tells whether the result must survive it.
  struct Case {
    const char* name;
    std::function<void()> change;
    bool kept;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, true},
      {"the same Title typed again", [this] { Type(IDC_TITLE, "daily"); }, true},
      {"a Comment typed", [this] { Type(IDC_COMMENT, "note"); }, true},
      {"another Title", [this] { Type(IDC_TITLE, "weekly"); }, false},
      {"another Store", [this] { Type(IDC_STORE, "D:\\other"); }, false},
      {"the Title changed and typed back",
       [this] {
         // Typing another Title drops the kept result at once, so going back to the old name must
         // not bring it up again.
         Type(IDC_TITLE, "weekly");
         Type(IDC_TITLE, "daily");
       },
       false},
      {"the slot cleared", [this] { Click(IDC_CLEAR); }, false},
      // A dropped folder or job record writes the slot's fields itself.
      {"Store set by a drop", [this] { CopyText(Slot(0).Store, "D:\\dropped"); }, false},
  };
  // The report's path is Store, a backslash, Title and ".rst", which for the filled slot gives
  // D:\save\daily.rst.
  const std::string note = "この結果は D:\\save\\daily.rst に保存できませんでした";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJobTable();
    // Kept results live outside the job table, so resetting the table alone would let one row's
    // result reach the next.
    ClearUnstoredResults();
    FillSlot(0);
    // Must come before WriteResult: the failed write is what makes the program keep the result in
    // memory.
    files_.FailWritesEndingIn(".rst");
    WriteResult(0x8018, 0, 1);
    // Opening runs the field commands with unchanged texts. The first row shows that this does not
    // count as a change and the result survives.
    Open();
    c.change();
    user_.messages.clear();
    Click(IDC_RESULT);
    ASSERT_EQ(user_.messages.size(), 1u);
    if (c.kept)
      EXPECT_NE(LastMessage().find(note), std::string::npos);
    else
      EXPECT_EQ(LastMessage(), "まだ実行していません");
  }
  ClearUnstoredResults();
}

TEST_F(DialogTest, ExplorerStartsOnlyWhenNoneIsRunning) {
  Open();
  Click(IDC_EXPLORER);
  EXPECT_EQ(controls_.explorer_starts, 1);
  EXPECT_TRUE(user_.messages.empty());
  controls_.explorer_running = true;
  Click(IDC_EXPLORER);
  EXPECT_EQ(controls_.explorer_starts, 1);
  EXPECT_EQ(LastMessage(), "エクスプローラは既に起動してます");
  // This message has no owner window, unlike the time check's message, which belongs to the
  // dialog.
  EXPECT_EQ(user_.messages.back().owner, nullptr);
}

TEST_F(DialogTest, HelpPathHoldsAStartFolderOfFullLength) {
  Open();
  Click(IDC_HELP_BUTTON);
  ASSERT_EQ(controls_.help_calls.size(), 1u);
  EXPECT_EQ(controls_.help_calls[0].path, "C:\\work\\KELVANE.HLP");
  EXPECT_EQ(controls_.help_calls[0].command, ui::HelpCommand::kContents);

  std::string deep = "C:\\" + std::string(256, 'd');  // 259 bytes, the longest start folder
  CopyText(StartFolder, deep.c_str());
  // 259 characters of folder and 12 of "\KELVANE.HLP" make 271, so the buffer needs at least 272
  // with the terminating zero.
  char path[HELP_PATH_CAPACITY];
  ComposeHelpPath(path);
  EXPECT_EQ(std::string(path), deep + "\\KELVANE.HLP");
}

// Adds the path of the settings file, which OK and Cancel write. It is set after the base SetUp
// has run, so that nothing done there can replace it.
class DialogCloseTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    CopyText(SettingsPath, target_.c_str());
  }
  const std::string target_ = "C:\\work\\Kelvane.ini";
};

TEST_F(DialogCloseTest, OkChecksWritesAndHandsBackToTheScheduler) {
  FillSlot(0);
  Open();
  Click(1);
  EXPECT_EQ(TickPaused, 0);
  EXPECT_EQ(DialogOpen, 0);
  // Keys in the settings file count from 1, so slot 0 is written as Title1.
  EXPECT_NE(files_.Contents(target_).find("Title1=daily\r\n"), std::string::npos);
  EXPECT_FALSE(controls_.accepting_drops);
  ASSERT_EQ(controls_.help_calls.size(), 1u);
  EXPECT_EQ(controls_.help_calls[0].command, ui::HelpCommand::kQuit);
  EXPECT_EQ(controls_.end_results, std::vector<int>{1});
  EXPECT_EQ(user_.LastCaption(), "Kelvane作動中");
  // OK ends the dialog only; no quit is asked for, and the schedule goes on running.
  EXPECT_TRUE(controls_.quit_codes.empty());
}

TEST_F(DialogCloseTest, OkWithAStoreThatCannotBeMadeStaysOpenAndWritesNothing) {
  FillSlot(0);
  CopyText(Slot(0).Store, "Q:\\nowhere");
  Open();
  Click(1);
  EXPECT_EQ(LastMessage(), "Q:\\nowhereは存在しないか、または作れません");
  // The folder check comes before the write, so a refused OK leaves no settings file behind.
  EXPECT_FALSE(files_.Exists(target_));
  EXPECT_TRUE(controls_.end_results.empty());
  EXPECT_EQ(TickPaused, 1);
}

TEST_F(DialogCloseTest, CancelSavesWithoutChecksAndEndsTheProgram) {
  FillSlot(0);
  Open();
  Type(IDC_HOUR, "77");
  Click(2);
  EXPECT_TRUE(user_.messages.empty());
  // Hour and minute share one entry in the file. The hour 77 is saved as typed, since Cancel makes
  // no time check.
  EXPECT_NE(files_.Contents(target_).find("Hour1=77:30\r\n"), std::string::npos);
  EXPECT_EQ(controls_.end_results, std::vector<int>{0});
  // The quit request is what separates Cancel from OK: the dialog ends with 0 and the whole
  // program ends with it.
  EXPECT_EQ(controls_.quit_codes, std::vector<int>{0});
  EXPECT_FALSE(controls_.accepting_drops);
  EXPECT_EQ(controls_.help_calls.back().command, ui::HelpCommand::kQuit);
  EXPECT_EQ(TickPaused, 1);  // left as it is
  EXPECT_EQ(DialogOpen, 1);
}

}  // namespace
