// The settings dialog under Wine: made from the real template, driven as a user drives it.

#include <algorithm>
#include <string>
#include <vector>

#include "ui/settings_dialog_ids.h"
#include "ui/tests/dialog_win_test_support.h"

// After <windows.h>, which it needs.
#include <tlhelp32.h>

namespace ui_win_test {
namespace {

// Creates the dialog as a real window and works it through window messages, then compares the
// controls with the job table, the settings file and the scratch folder on disk. Messages,
// archiver runs, Explorer starts and help calls are recorded by user_, archiver_ and controls_,
// except where a test asks for the real controls. Typed text is UTF-16, while slots and Text hold
// Shift JIS bytes, so paths pass through Cp932 and the plain literals must be compiled to that
// character set. The job table is global, and values set before Open are those of the first
// display.
constexpr const char* kBadTime = "時間設定が矛盾してます";
constexpr const char* kHeld = "保留中です";
constexpr const char* kTooLong = "フォルダ名が長すぎます";

TEST_F(DialogWinTest, OpeningFillsTheListShowsTheSlotAndTakesDrops) {
  CurrentSlot = 5;
  CopyText(JobTable[5].Title, "六番");
  JobTable[5].Done = 1;
  Open();
  EXPECT_EQ(TickPaused, 1);
  EXPECT_EQ(DialogOpen, 1);
  EXPECT_EQ(user_.LastCaption(), "Kelvane停止中");
  HWND list = Item(IDC_SLOT_LIST);
  // The nine entries are labelled from 1 while CurrentSlot counts from 0, so the selection of 5
  // checked below is the entry labelled "6".
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 9);
  for (int i = 0; i < 9; ++i) {
    wchar_t label[8] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(std::wstring(label), std::to_wstring(i + 1));
  }
  EXPECT_EQ(Selected(), 5);
  EXPECT_EQ(Text(IDC_TITLE), "六番");
  EXPECT_EQ(Text(IDC_WILDNAME), "*.*");
  EXPECT_EQ(JobTable[5].Done, 0);
  // A window with this style is sent dropped files; closing the dialog with OK has to take it away
  // again.
  EXPECT_NE(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  // The edit controls set no length limit of their own: the fields' buffers cut, and a cut folder
  // is refused.
  for (int id : {IDC_BACKUP, IDC_STORE, IDC_TITLE, IDC_COMMENT, IDC_WILDNAME, IDC_HOUR, IDC_MINUTE})
    EXPECT_GT(SendMessageW(Item(id), EM_GETLIMITTEXT, 0, 0), 259) << id;
  EXPECT_EQ(GetFocus(), list);  // the first tab stop
}

TEST_F(DialogWinTest, NextAndPreviousWrapAndTheListMovesWithoutChecks) {
  CurrentSlot = 8;
  CopyText(JobTable[0].Title, "first");
  Open();
  Click(IDC_NEXT);
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Text(IDC_TITLE), "first");
  Click(IDC_PREVIOUS);
  EXPECT_EQ(CurrentSlot, 8);
  EXPECT_EQ(Selected(), 8);

  // Lands in slot 8, the one shown after Previous. Choosing from the list makes no time check, so
  // the bad hour stays there without a message.
  Type(IDC_HOUR, L"99");
  Choose(2);
  EXPECT_EQ(CurrentSlot, 2);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_STREQ(JobTable[8].Hour, "99");
}

TEST_F(DialogWinTest, BadTimeBlocksNextPreviousRunNowAndOk) {
  FillSlot(3);
  CurrentSlot = 3;
  Open();
  // Two characters fit the field, so the slot takes 60 although minutes end at 59. The refusal
  // comes only when a button wants to leave or run the slot.
  Type(IDC_MINUTE, L"60");
  EXPECT_STREQ(JobTable[3].Minute, "60");
  for (int id : {IDC_NEXT, IDC_PREVIOUS, IDC_RUN_NOW, IDOK}) {
    SCOPED_TRACE(id);
    user_.messages.clear();
    Click(id);
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), kBadTime);
    EXPECT_EQ(user_.messages.back().owner, dialog_);
    EXPECT_EQ(CurrentSlot, 3);
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(controls_.end_results.empty());
  EXPECT_TRUE(IsWindowVisible(dialog_));
  // ReadWhole gives this text for a file that does not exist, so the refused OK wrote nothing.
  EXPECT_EQ(ReadWhole(settings_), "<missing>");
}

TEST_F(DialogWinTest, TypingCopiesIntoTheSlotAndOnlySomeFieldsResetDone) {
  Open();
  // Set after Open, since displaying the slot resets Done. The hour must then leave it at 1, and
  // the minute must put it back to 0.
  JobTable[0].Done = 1;
  Type(IDC_HOUR, L"12");
  EXPECT_STREQ(JobTable[0].Hour, "12");
  EXPECT_EQ(JobTable[0].Done, 1);
  Type(IDC_HOUR, L"123");  // no hour the field can hold: refused, the slot keeps "12"
  EXPECT_STREQ(JobTable[0].Hour, "12");
  Type(IDC_MINUTE, L"5");
  EXPECT_STREQ(JobTable[0].Minute, "5");
  EXPECT_EQ(JobTable[0].Done, 0);
  Type(IDC_COMMENT, L"週次の控え");
  EXPECT_STREQ(JobTable[0].Comment, "週次の控え");
}

TEST_F(DialogWinTest, FolderTextLongerThanTheFieldIsRefusedAndNoFolderIsMade) {
  FillSlot(0);
  Open();
  // Japanese text: within the 259-character limit, but twice as many bytes.
  std::wstring store = scratch_.path() + L"\\" + std::wstring(200, L'長');
  // A copy, because the slot's own buffer could change under a mere pointer and the comparison
  // would then prove nothing.
  std::string before = JobTable[0].Store;
  Type(IDC_STORE, store);
  EXPECT_EQ(std::string(JobTable[0].Store), before);  // never a cut path
  Click(IDC_NEXT);
  EXPECT_EQ(LastMessage(), kTooLong);
  Click(IDOK);
  EXPECT_EQ(LastMessage(), kTooLong);
  // Choosing the slot already shown neither refuses nor displays it again; a new display would
  // replace the typed text with the slot's old path.
  Choose(0);  // the same slot: the field keeps what was typed
  EXPECT_EQ(Text(IDC_STORE), Cp932(store));
  user_.messages.clear();
  Choose(3);  // another slot: refused as well, and the list goes back
  EXPECT_EQ(LastMessage(), kTooLong);
  EXPECT_EQ(Selected(), 0);
  Click(IDC_RUN_NOW);
  EXPECT_EQ(LastMessage(), kTooLong);
  EXPECT_EQ(CurrentSlot, 0);
  EXPECT_TRUE(archiver_.calls.empty());
  // Looks at the real folder on disk: a path cut to fit would have shown up here as a third entry.
  std::vector<std::wstring> made;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
    made.push_back(entry.path().filename().wstring());
  EXPECT_EQ(made.size(), 2u);  // only the two folders of FillSlot
}

TEST_F(DialogWinTest, FolderPastedLongerThanTheFieldStaysWholeInTheControlAndIsRefused) {
  FillSlot(0);
  Open();
  // A paste goes through EM_REPLACESEL, which a length limit on the control would cut silently
  // into the name of another folder. The control takes it whole; the field is cut and refused.
  std::wstring store = scratch_.path() + L"\\" + std::wstring(300, L'a');
  // Selects the whole text, so that the next message replaces it instead of inserting into it.
  SendMessageW(Item(IDC_STORE), EM_SETSEL, 0, -1);
  SendMessageW(Item(IDC_STORE), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(store.c_str()));
  EXPECT_EQ(Text(IDC_STORE), Cp932(store));
  // The slot still holds the folder that FillSlot gave it, although the control now shows the
  // pasted path.
  EXPECT_EQ(std::string(JobTable[0].Store), Cp932(scratch_.path() + L"\\保存先"));
  Click(IDC_NEXT);
  EXPECT_EQ(LastMessage(), kTooLong);
  EXPECT_EQ(CurrentSlot, 0);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);  // only the two folders of FillSlot
}

TEST_F(DialogWinTest, ClearLeavesTimeScheduleUpdateAndMondayToSaturday) {
  FillSlot(0);
  JobTable[0].Stop = 1;
  JobTable[0].WinEnd = 1;
  JobTable[0].Update = 1;
  JobTable[0].Every = 0;
  // All seven days are set, so that the checks below can tell Sunday, which is cleared, from the
  // six days that stay.
  for (int32_t& day : JobTable[0].Days)
    day = 1;
  Open();
  Click(IDC_CLEAR);
  EXPECT_EQ(Text(IDC_TITLE), "");
  EXPECT_EQ(Text(IDC_BACKUP), "");
  EXPECT_EQ(Text(IDC_STORE), "");
  EXPECT_EQ(Text(IDC_WILDNAME), "*.*");
  EXPECT_STREQ(JobTable[0].Backup, "");
  EXPECT_FALSE(Checked(IDC_SUNDAY));
  EXPECT_EQ(JobTable[0].Days[0], 0);
  for (int k = 1; k < 7; ++k)
    EXPECT_TRUE(Checked(IDC_SUNDAY + k)) << k;
  EXPECT_FALSE(Checked(IDC_HOLD));
  EXPECT_FALSE(Checked(IDC_RUN_AT_END));
  EXPECT_EQ(Text(IDC_HOUR), "10");
  // Every was 0 before the clearing, and the schedule is left alone, so the weekday radio is still
  // the checked one.
  EXPECT_TRUE(Checked(IDC_WEEKDAYS));
  EXPECT_TRUE(Checked(IDC_NEWER_ONLY));
}

TEST_F(DialogWinTest, BoxesAndRadiosAreSetByTheDialogNotByThemselves) {
  JobTable[0].Stop = 2;  // shown unchecked; one click makes it 1
  JobTable[0].Every = 0;
  Open();
  EXPECT_FALSE(Checked(IDC_HOLD));
  Click(IDC_HOLD);
  EXPECT_EQ(JobTable[0].Stop, 1);
  EXPECT_TRUE(Checked(IDC_HOLD));
  Click(IDC_HOLD);
  EXPECT_EQ(JobTable[0].Stop, 0);
  EXPECT_FALSE(Checked(IDC_HOLD));

  Click(IDC_SUNDAY + 2);  // an automatic box: it toggles, then the dialog sets it from the flag
  EXPECT_EQ(JobTable[0].Days[2], 1);
  EXPECT_TRUE(Checked(IDC_SUNDAY + 2));
  Click(IDC_SUNDAY + 2);
  EXPECT_EQ(JobTable[0].Days[2], 0);
  EXPECT_FALSE(Checked(IDC_SUNDAY + 2));

  Click(IDC_RUN_AT_END);
  EXPECT_EQ(JobTable[0].WinEnd, 1);
  EXPECT_TRUE(Checked(IDC_RUN_AT_END));

  Click(IDC_NEWER_ONLY);
  EXPECT_EQ(JobTable[0].Update, 1);
  EXPECT_TRUE(Checked(IDC_NEWER_ONLY));
  EXPECT_FALSE(Checked(IDC_OVERWRITE_ALL));

  // Daily disables the day boxes since they have no say in that schedule; going back to weekdays
  // enables them again.
  Click(IDC_DAILY);
  EXPECT_EQ(JobTable[0].Every, 1);
  EXPECT_TRUE(Checked(IDC_DAILY));
  EXPECT_FALSE(Checked(IDC_WEEKDAYS));
  EXPECT_FALSE(Enabled(IDC_SUNDAY));
  Click(IDC_WEEKDAYS);
  EXPECT_TRUE(Enabled(IDC_SATURDAY));
  EXPECT_EQ(JobTable[0].Every, 0);
}

TEST_F(DialogWinTest, ShutdownBoxRefusesWhileAnySlotIsNotOnce) {
  // The box can be used only if all nine slots are once-only, not just the one shown.
  for (JobSlot& slot : JobTable)
    slot.Every = 2;
  Open();
  EXPECT_TRUE(Enabled(IDC_SHUTDOWN));
  Click(IDC_SHUTDOWN);
  EXPECT_EQ(ShutdownAfterOnce, 1);
  EXPECT_TRUE(Checked(IDC_SHUTDOWN));

  Click(IDC_DAILY);  // checked but disabled until the next display
  EXPECT_FALSE(Enabled(IDC_SHUTDOWN));
  EXPECT_TRUE(Checked(IDC_SHUTDOWN));
  Click(IDC_ONCE);  // the flag is still 1: enabled again
  EXPECT_TRUE(Enabled(IDC_SHUTDOWN));
  Click(IDC_SHUTDOWN);
  EXPECT_EQ(ShutdownAfterOnce, 0);

  // Written directly to memory, so nothing has updated the box and it is still enabled. The click
  // itself must therefore look through all slots, find slot 7 and refuse.
  JobTable[6].Every = 0;
  Click(IDC_SHUTDOWN);
  EXPECT_EQ(LastMessage(), "変更できません。１回以外の指定があります");
  EXPECT_EQ(ShutdownAfterOnce, 0);
  EXPECT_FALSE(Checked(IDC_SHUTDOWN));
  Click(IDC_NEXT);  // showing a slot while slot 7 is weekday-based
  EXPECT_FALSE(Enabled(IDC_SHUTDOWN));
}

TEST_F(DialogWinTest, RunNowAsksAndRunsTheBackupWithTheDialogAsOwner) {
  FillSlot(0);
  Open();
  // Answers are queued before the click, because the question is asked and answered while the
  // click is being handled.
  user_.answers = {platform::kAnswerNo};
  Click(IDC_RUN_NOW);
  EXPECT_EQ(LastMessage(), "バックアップを実行します。いいですか？");
  EXPECT_EQ(user_.messages.back().buttons, platform::kButtonsYesNo);
  EXPECT_TRUE(archiver_.calls.empty());

  user_.answers = {platform::kAnswerYes};
  Click(IDC_RUN_NOW);
  ASSERT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(archiver_.calls[0].owner, dialog_);
  // The archive is named after the Title, here "daily" with ".lzh".
  EXPECT_NE(archiver_.calls[0].command_line.find("daily.lzh"), std::string::npos);

  JobTable[0].Stop = 2;  // any hold refuses, as the run itself would do nothing
  user_.messages.clear();
  Click(IDC_RUN_NOW);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(LastMessage(), kHeld);
}

TEST_F(DialogWinTest, RestoreAsksAndRefusesHeldAndIncompleteSlots) {
  FillSlot(0);
  JobTable[0].Stop = 1;
  JobTable[0].Update = 0;
  // An hour of 24 would stop Run Now. Restoring has no time check, so once the hold is lifted the
  // command goes through.
  CopyText(JobTable[0].Hour, "24");
  Open();
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), kHeld);
  JobTable[0].Stop = 0;
  user_.answers = {platform::kAnswerYes};
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), "リストアを実行します。いいですか？");
  ASSERT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(archiver_.calls[0].command_line.substr(0, 6), "x -c1 ");
  // An empty Title makes the slot incomplete, and Restore refuses it with a message in place of
  // the question.
  Type(IDC_TITLE, L"");
  Click(IDC_RESTORE);
  EXPECT_EQ(LastMessage(), "指定が不完全です");
}

TEST_F(DialogWinTest, DropsOnTheBandsWithRealHandles) {
  std::wstring work = scratch_.Make(L"作業");
  std::wstring file = scratch_.File(L"作業\\a.txt");
  std::wstring other = scratch_.Make(L"保管");
  Open();
  // The first dropped item is a file inside this folder, so Backup gets the folder that holds it,
  // and the folder's last name becomes the Title. The second item has no effect.
  std::string expected_backup = Cp932(work);
  // The proposed Store is the same path with "?" for the drive letter: a folder on C: is proposed
  // as "?:\" and the rest, which leaves the drive for the user to fill in.
  std::string proposed = "?" + expected_backup.substr(1);
  // The upper band, for Backup, takes x from 91 to 629 and y from 81 to 109, so this point is its
  // lower left corner.
  Drop({file, other}, 91, 109);  // inside, next to the bounds
  EXPECT_EQ(std::string(JobTable[0].Backup), expected_backup);
  EXPECT_EQ(std::string(JobTable[0].Store), proposed);
  EXPECT_EQ(Text(IDC_STORE), proposed);
  EXPECT_EQ(Text(IDC_TITLE), "作業");

  // On a bound or between the bands: neither band.
  const POINT outside[] = {{300, 80},  {90, 95},  {630, 95},  {300, 110}, {300, 112},
                           {300, 115}, {90, 130}, {630, 130}, {300, 145}};
  // The bounds themselves do not count as inside, and y from 110 to 115 lies between the bands.
  // Each drop here must leave both paths as they were.
  for (POINT p : outside) {
    Drop({other}, p.x, p.y);
    EXPECT_EQ(std::string(JobTable[0].Store), proposed) << p.x << "," << p.y;
    EXPECT_EQ(std::string(JobTable[0].Backup), expected_backup) << p.x << "," << p.y;
  }
  // The upper right corner of the lower band, which runs from y 116 to 144 and sets only Store.
  // The folder dropped here is taken as it is, replacing the proposal.
  Drop({other}, 629, 116);
  EXPECT_EQ(std::string(JobTable[0].Store), Cp932(other));
  EXPECT_EQ(Text(IDC_STORE), Cp932(other));
  EXPECT_EQ(std::string(JobTable[0].Backup), expected_backup);
}

TEST_F(DialogWinTest, DropOfANameWithoutAShiftJisFormChangesNothingAndIsTold) {
  std::wstring folder = scratch_.Make(L"caf\u00e9\u20ac\U0001F600");  // the emoji has none
  Open();
  // Inside the upper band, so the drop is refused because of the name and not because of the
  // place. Nothing may be stored in part.
  Drop({folder}, 300, 95);
  EXPECT_STREQ(JobTable[0].Backup, "");
  EXPECT_EQ(Text(IDC_BACKUP), "");
  EXPECT_EQ(LastMessage(), "対象フォルダにシフトJISで表せない文字があります");
}

TEST_F(DialogWinTest, FullWidthDigitsTypedIntoTheHourAreStoredAsAsciiDigits) {
  FillSlot(0);
  Open();
  // As an input method hands over "１２": one character message after the other.
  auto type_keys = [&](int id, const std::wstring& keys) {
    SendMessageW(Item(id), EM_SETSEL, 0, -1);
    for (wchar_t key : keys)
      SendMessageW(Item(id), WM_CHAR, key, 1);
  };
  // Each full-width digit takes two bytes in Shift JIS, so the two of them would not fit the
  // three-byte Hour. They fit as the ASCII digits "12", while the control goes on showing what was
  // typed.
  type_keys(IDC_HOUR, L"\uFF11\uFF12");
  EXPECT_EQ(Text(IDC_HOUR), "１２");
  EXPECT_STREQ(JobTable[0].Hour, "12");
  // The first character alone is a valid hour and is stored; with the second the text is refused,
  // so the slot keeps "1".
  type_keys(IDC_HOUR, L"1\u6642");  // "1時": no number
  EXPECT_STREQ(JobTable[0].Hour, "1");
  // The slot's "1" would pass as an hour, but the field still shows something else. OK must judge
  // the text in the field, or it would save a time the user does not see.
  Click(IDOK);
  EXPECT_EQ(LastMessage(), kBadTime);
  EXPECT_TRUE(controls_.end_results.empty());
  type_keys(IDC_HOUR, L"\uFF11\uFF12");
  type_keys(IDC_MINUTE, L"\uFF13\uFF10");
  user_.messages.clear();
  Click(IDOK);
  EXPECT_TRUE(user_.messages.empty()) << LastMessage();
  // Both fields were typed in full-width digits, yet the file must hold plain ASCII, because the
  // time is read back as a number.
  EXPECT_NE(ReadWhole(settings_).find("Hour1=12:30\r\n"), std::string::npos);
}

TEST_F(DialogWinTest, TitleWithACharacterShiftJisLacksIsRefusedNamingTheField) {
  FillSlot(0);
  Open();
  Type(IDC_TITLE, L"Caf\u00e9\u20ac\U0001F600");
  EXPECT_STREQ(JobTable[0].Title, "daily");  // never "Caf?"
  // The typed Title was not stored, so accepting OK would quietly save the old one. The message
  // names the field that has to be mended.
  Click(IDOK);
  EXPECT_EQ(LastMessage(), "保存名にシフトJISで表せない文字があります");
  EXPECT_EQ(ReadWhole(settings_), "<missing>");
}

TEST_F(DialogWinTest, AReadOnlySettingsFileIsToldAndTheEditsStayInMemory) {
  FillSlot(0);
  const std::string old = "Title1=old\r\n";
  scratch_.File(L"Kelvane.ini", old);
  // Makes the write of the settings fail while the file can still be read and compared.
  SetFileAttributesW(settings_.c_str(), FILE_ATTRIBUTE_READONLY);
  Open();
  Type(IDC_COMMENT, L"控えの控え");
  Click(IDOK);
  EXPECT_EQ(LastMessage(),
            "設定ファイル" + Cp932(settings_) +
                "に書き込めませんでした（読み取り専用、ディスクがいっぱい、"
                "または他のプログラムが開いています）。\n"
                "変更は消えずに残っています。次にこの画面を閉じるときにもう一度書き込みます。");
  // The failed write does not keep the dialog open: it ends with IDOK, the old file is untouched
  // and the edits remain in the job table.
  EXPECT_EQ(controls_.end_results, std::vector<int>{IDOK});
  EXPECT_EQ(ReadWhole(settings_), old);
  EXPECT_STREQ(JobTable[0].Comment, "控えの控え");
  // Windows does not delete a file marked read-only, so the mark is removed to let the scratch
  // folder be cleared.
  SetFileAttributesW(settings_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(DialogWinTest, JobRecordDroppedAnywhereLoadsIntoTheShownSlot) {
  // A job record numbers its keys 0, unlike the 1 to 9 of the settings file, and loads into
  // whichever slot is shown. "07:05" is split into hour and minute, and the 1 before the slash
  // selects the daily schedule.
  std::wstring record = scratch_.File(
      L"週次.kvl", "Title0=週次\r\nComment0=控え\r\nHour0=07:05\r\nEvery0=1/0000000\r\n\r\n");
  CurrentSlot = 4;
  Open();
  // This point lies outside both bands, where a folder would be ignored; a job record is accepted
  // there.
  Drop({record}, 2, 2);
  EXPECT_STREQ(JobTable[4].Title, "週次");
  EXPECT_EQ(Text(IDC_TITLE), "週次");
  EXPECT_EQ(Text(IDC_COMMENT), "控え");
  EXPECT_EQ(Text(IDC_MINUTE), "05");
  EXPECT_TRUE(Checked(IDC_DAILY));
}

TEST_F(DialogWinTest, OkChecksWritesTheSettingsAndHandsBack) {
  FillSlot(0);
  Open();
  Type(IDC_TITLE, L"日次");
  Click(IDOK);
  EXPECT_EQ(controls_.end_results, std::vector<int>{IDOK});
  EXPECT_EQ(TickPaused, 0);
  EXPECT_EQ(DialogOpen, 0);
  EXPECT_EQ(user_.LastCaption(), "Kelvane作動中");
  EXPECT_NE(ReadWhole(settings_).find("Title1=日次\r\n"), std::string::npos);
  // The window no longer takes drops after OK, which undoes what opening the dialog set up.
  EXPECT_EQ(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  ASSERT_EQ(controls_.help.size(), 1u);
  EXPECT_EQ(controls_.help[0], "quit " + Cp932(scratch_.path()) + "\\KELVANE.HLP");
  // No quit message was posted, so the program stays alive after OK.
  EXPECT_FALSE(PumpMessages());
}

TEST_F(DialogWinTest, CancelAndTheCloseBoxSaveWithoutChecksAndEndTheProgram) {
  enum class Way { kButton, kCloseBox, kEscape };
  for (Way way : {Way::kButton, Way::kCloseBox, Way::kEscape}) {
    SCOPED_TRACE(static_cast<int>(way));
    // All three ways out must give the same result, so each turn starts with a fresh table, paths
    // and dialog.
    ResetJobTable();
    CopyText(StartFolder, Cp932(scratch_.path()).c_str());
    CopyText(SettingsPath, Cp932(settings_).c_str());
    FillSlot(0);
    Open();
    Type(IDC_HOUR, L"77");
    if (way == Way::kCloseBox) {
      SendMessageW(dialog_, WM_CLOSE, 0, 0);  // the dialog manager posts IDCANCEL
    } else if (way == Way::kEscape) {
      // Built by hand as the key message of a focused field. IsDialogMessageW turns Escape into
      // the IDCANCEL command, so the dialog needs no key handling of its own.
      MSG key = {Item(IDC_TITLE), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
      IsDialogMessageW(dialog_, &key);  // as the modal loop hands the key to the dialog manager
    } else {
      Click(IDCANCEL);
    }
    // Starts at a value the program does not use here, so the 0 checked below must have come from
    // the quit message.
    WPARAM quit_code = 99;
    ASSERT_TRUE(PumpMessages(&quit_code));
    EXPECT_EQ(quit_code, 0u);
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_NE(ReadWhole(settings_).find("Hour1=77:30\r\n"), std::string::npos);
    EXPECT_EQ(controls_.end_results.back(), 0);
    EXPECT_EQ(TickPaused, 1);
    // The end of the dialog is only recorded by controls_, so the window still exists and is
    // destroyed here. The handle is cleared so that it is not used again.
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    // Without this, the next turn could find the file of the turn before and pass although nothing
    // was written.
    DeleteFileW(settings_.c_str());
  }
}

TEST_F(DialogWinTest, TheNarrowTimeFieldsGiveTheirWholeWidthToTheDigits) {
  Open();
  // 12 dialog units hold two digits only without the margins a Japanese font brings: with them
  // "30" showed as "3(".
  for (int id : {IDC_HOUR, IDC_MINUTE}) {
    SCOPED_TRACE(id);
    // The result packs the left margin into the low word and the right one into the high word, so
    // a plain 0 means that both are gone.
    EXPECT_EQ(SendMessageW(Item(id), EM_GETMARGINS, 0, 0), 0);
  }
}

TEST_F(DialogWinTest, ExplorerAndHelpButtons) {
  Open();
  Click(IDC_EXPLORER);
  EXPECT_EQ(controls_.explorer_starts, 1);
  // Pretends that an Explorer is now running. The count must stay at 1, and the user is told by a
  // message without an owner window.
  controls_.explorer_running = true;
  Click(IDC_EXPLORER);
  EXPECT_EQ(controls_.explorer_starts, 1);
  EXPECT_EQ(LastMessage(), "エクスプローラは既に起動してます");
  EXPECT_EQ(user_.messages.back().owner, nullptr);
  Click(IDC_HELP_BUTTON);
  ASSERT_EQ(controls_.help.size(), 1u);
  EXPECT_EQ(controls_.help[0], "contents " + Cp932(scratch_.path()) + "\\KELVANE.HLP");
}

TEST(ExplorerTest, ExplorerIsTheWindowsFoldersByItsFullPath) {
  // A full path leaves no room for a search through other folders, where a different explorer.exe
  // might be found first.
  std::wstring path = ui::ExplorerPath();
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(path, std::wstring(windows) + L"\\explorer.exe");
  DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
}

TEST(HelpTest, ClosingAHelpFileThatNeverOpenedIsHarmless) {
  // The real WinHelp where user32 still has it; nothing at all where it has not.
  ui::WindowsDialogControls().Help(nullptr, "C:\\nowhere\\KELVANE.HLP", ui::HelpCommand::kQuit);
  // Reaching this point is the whole test: the call must return even with no owner window and a
  // help file that does not exist.
  SUCCEED();
}

}  // namespace
}  // namespace ui_win_test

namespace ui_win_test {
namespace {

// The processes named explorer.exe, by id.
std::vector<DWORD> ExplorerProcesses() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    // Compares the whole name and ignores case, since the name may be listed in another spelling
    // such as "Explorer.EXE".
    if (CompareStringOrdinal(entry.szExeFile, -1, L"explorer.exe", -1, TRUE) == CSTR_EQUAL)
      ids.push_back(entry.th32ProcessID);
  }
  // The snapshot is a handle owned by this function and has to be closed, above all because the
  // caller polls again and again.
  CloseHandle(snapshot);
  return ids;
}

TEST_F(DialogWinTest, ExplorerButtonStartsAnExplorer) {
  // The real controls this time.
  ScopedControls real(&ui::WindowsDialogControls());
  Open();
  // Taken before the click: an Explorer that was already running must neither count as started nor
  // be ended by the test.
  std::vector<DWORD> before = ExplorerProcesses();
  Click(IDC_EXPLORER);
  std::wstring started;
  // Starting a process takes time, so this looks up to 100 times with a pause of 100 ms, about ten
  // seconds in all, and stops once an image name has been read.
  for (int i = 0; i < 100 && started.empty(); ++i) {
    for (DWORD id : ExplorerProcesses()) {
      if (std::find(before.begin(), before.end(), id) != before.end())
        continue;
      HANDLE process =
          OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
      // The process may have ended since it was listed, or may not be open to this user; the loop
      // then goes on to the next one.
      if (process == nullptr)
        continue;
      wchar_t image[MAX_PATH] = {};
      // Goes in as the size of the buffer in characters and comes back as the length of the name.
      // If the query fails, image stays empty and the search goes on.
      DWORD size = MAX_PATH;
      QueryFullProcessImageNameW(process, 0, image, &size);
      started = image;
      TerminateProcess(process, 0);  // the test's own Explorer
      CloseHandle(process);
    }
    Sleep(100);
  }
  // Wine runs its own explorer for C:\windows\explorer.exe and names the image after it, so the
  // full path the program asks for is checked by ExplorerTest; here, that one started.
  EXPECT_FALSE(started.empty());
  EXPECT_TRUE(user_.messages.empty());
}

}  // namespace
}  // namespace ui_win_test
