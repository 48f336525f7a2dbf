// What the user types, pastes or drops is taken into the slot as typed or refused with a message,
// whichever way the slot or the dialog is then left; nothing is cut, nothing becomes "?".

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/settings_file.h"
#include "ui/tests/ui_test_support.h"

namespace {

using ui_test::DialogTest;

constexpr const char* kBadTime = "時間設定が矛盾してます";
constexpr const char* kFolderTooLong = "フォルダ名が長すぎます";
constexpr const char* kPathsTooLong = "保存フォルダと保存名を合わせたファイル名が長すぎます";
const std::string kFullOneTwo = "\x82\x50\x82\x51";  // "１２"
const std::string kHourKanji = "\x8E\x9E";           // "時"

class TypedTextTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    FillSlot(0);
    CopyText(SettingsPath, "C:\\work\\Kelvane.ini");
    Open();
  }
  // The message of each way out of the slot or the dialog that must refuse; empty when it let go.
  std::vector<std::string> TryEveryWayOut(const std::vector<int>& ids) {
    std::vector<std::string> seen;
    for (int id : ids) {
      user_.messages.clear();
      if (id == IDC_SLOT_LIST)
        controls_.selected = 3;
      Click(id);
      seen.push_back(LastMessage());
    }
    return seen;
  }
};

TEST_F(TypedTextTest, FullWidthDigitsAreTheDigitsTheyAreAndStoredAsAscii) {
  Type(IDC_HOUR, kFullOneTwo);
  Type(IDC_MINUTE, "\x82\x52\x82\x4F");  // "３０"
  EXPECT_STREQ(Slot(0).Hour, "12");
  EXPECT_STREQ(Slot(0).Minute, "30");
  Click(1);
  EXPECT_TRUE(user_.messages.empty()) << LastMessage();
  EXPECT_NE(files_.Contents("C:\\work\\Kelvane.ini").find("Hour1=12:30\r\n"), std::string::npos);
}

TEST_F(TypedTextTest, ATimeTextThatIsNoNumberIsRefusedWhicheverWayTheSlotIsLeft) {
  for (const std::string& typed : {"1" + kHourKanji, kFullOneTwo + kHourKanji, std::string("7x"),
                                   std::string("123"), std::string(" 9")}) {
    SCOPED_TRACE(::testing::PrintToString(typed));
    Type(IDC_HOUR, typed);
    EXPECT_STREQ(Slot(0).Hour, "10");  // the last time that was a number
    const std::vector<int> ways = {IDC_NEXT, IDC_PREVIOUS, IDC_SLOT_LIST, IDC_RUN_NOW, 1, 2};
    EXPECT_EQ(TryEveryWayOut(ways), std::vector<std::string>(ways.size(), kBadTime));
    EXPECT_EQ(CurrentSlot, 0);
    EXPECT_EQ(controls_.texts[IDC_HOUR], typed);  // never put back over what was typed
    Type(IDC_HOUR, "10");
  }
  EXPECT_TRUE(controls_.end_results.empty());
  EXPECT_TRUE(files_.replaced.empty());
  EXPECT_TRUE(archiver_.calls.empty());
}

TEST_F(TypedTextTest, ACharacterWithoutAShiftJisFormIsRefusedNamingTheField) {
  struct Case {
    int id;
    const char* typed;  // as its Shift_JIS form comes out, "?" for the character
    const char* message;
  } const cases[] = {
      {IDC_TITLE, "Caf?", "保存名にシフトJISで表せない文字があります"},
      {IDC_COMMENT, "na?ve", "コメントにシフトJISで表せない文字があります"},
      {IDC_BACKUP, "C:\\Caf?", "対象フォルダにシフトJISで表せない文字があります"},
      {IDC_STORE, "D:\\Caf?", "保存フォルダにシフトJISで表せない文字があります"},
      {IDC_WILDNAME, "*.?", "拡張子指定にシフトJISで表せない文字があります"},
      {IDC_MINUTE, "?", kBadTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    JobSlot before = Slot(0);
    std::string previous = controls_.texts[c.id];
    controls_.TypeUnmapped(dialog_, c.id, c.typed);
    EXPECT_EQ(std::memcmp(&before, &Slot(0), offsetof(JobSlot, Done)), 0);  // nothing is "?"
    const std::vector<int> ways = {IDC_NEXT, IDC_SLOT_LIST, IDC_RESTORE, 1, 2};
    EXPECT_EQ(TryEveryWayOut(ways), std::vector<std::string>(ways.size(), c.message));
    // Mended, the field is taken as typed.
    Type(c.id, previous);
  }
  EXPECT_TRUE(files_.replaced.empty());
  Click(1);
  EXPECT_EQ(controls_.end_results, std::vector<int>{1});
}

TEST_F(TypedTextTest, TitlesThatNameNoWindowsFileAreRefusedOnLeavingAndOk) {
  std::vector<std::pair<std::string, std::string>> cases;
  const std::string bad_character =
      "保存名に使えない文字があります（\\ / : * ? \" < > | や制御文字）";
  for (char c : std::string("\\/:*?\"<>|\x01\x1F"))
    cases.push_back({std::string("a") + c, bad_character});
  for (const char* name :
       {"CON", "prn", "Aux", "NUL", "COM1", "com9", "LPT1", "lpt9", "CON.txt", "nul.tar.gz"})
    cases.push_back({name, "保存名にCON、PRN、AUX、NUL、COM1～COM9、LPT1～LPT9は使えません"});
  cases.push_back({"daily.", "保存名の最後に「.」や空白は使えません"});
  cases.push_back({"daily ", "保存名の最後に「.」や空白は使えません"});
  for (const auto& [title, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(title));
    Type(IDC_TITLE, title);
    EXPECT_EQ(std::string(Slot(0).Title), title);  // stored as typed, but the slot cannot go
    const std::vector<int> ways = {IDC_NEXT, IDC_PREVIOUS, IDC_SLOT_LIST, IDC_RUN_NOW, 1};
    EXPECT_EQ(TryEveryWayOut(ways), std::vector<std::string>(ways.size(), message));
    EXPECT_EQ(CurrentSlot, 0);
  }
  EXPECT_TRUE(controls_.end_results.empty());
  Type(IDC_TITLE, "\x95\x5C");  // 表: a trail byte of 0x5C is no backslash
  Click(1);
  EXPECT_EQ(controls_.end_results, std::vector<int>{1});
}

TEST_F(TypedTextTest, StoreAndTitleMayMakePathsOf259BytesAndNoMore) {
  // Store + "\" + Title + ".lzh": "D:\save" is 7 bytes, so the Title takes length - 12.
  for (int length : {258, 259, 260}) {
    SCOPED_TRACE(length);
    CurrentSlot = 0;
    ShowSlot(dialog_, 0);
    Type(IDC_TITLE, std::string(static_cast<size_t>(length - 12), 't'));
    if (length <= 259) {
      EXPECT_EQ(TryEveryWayOut({IDC_NEXT}), std::vector<std::string>{""});
      EXPECT_EQ(CurrentSlot, 1);
    } else {
      const std::vector<int> ways = {IDC_NEXT, IDC_SLOT_LIST, IDC_RUN_NOW, 1};
      EXPECT_EQ(TryEveryWayOut(ways), std::vector<std::string>(ways.size(), kPathsTooLong));
      EXPECT_EQ(CurrentSlot, 0);
    }
  }
}

TEST_F(TypedTextTest, FoldersOf259BytesAreTakenAndLongerOnesRefusedTypedOrPasted) {
  for (int id : {IDC_BACKUP, IDC_STORE}) {
    for (int length : {258, 259, 260}) {
      SCOPED_TRACE(::testing::Message() << id << " " << length);
      std::string path = "D:\\" + std::string(static_cast<size_t>(length - 3), 'p');
      // A paste is one change of the whole text; typing ends with the same text.
      Type(id, path);
      if (length <= 259) {
        EXPECT_EQ(std::string(id == IDC_BACKUP ? Slot(0).Backup : Slot(0).Store), path);
      } else {
        // The slot keeps the last path that fitted, the 259-byte one.
        EXPECT_EQ(std::string(id == IDC_BACKUP ? Slot(0).Backup : Slot(0).Store),
                  "D:\\" + std::string(256, 'p'));
        const std::vector<int> ways = {IDC_NEXT, IDC_SLOT_LIST, IDC_RUN_NOW, IDC_RESTORE, 1, 2};
        EXPECT_EQ(TryEveryWayOut(ways), std::vector<std::string>(ways.size(), kFolderTooLong));
      }
    }
    Type(id, id == IDC_BACKUP ? "C:\\data" : "D:\\save");
  }
  EXPECT_TRUE(files_.created.empty());
  EXPECT_TRUE(files_.replaced.empty());
}

TEST_F(TypedTextTest, AFailedWriteIsToldAndTheEditsStay) {
  files_.AddFile("C:\\work\\Kelvane.ini", "Title1=old\r\n", platform::kAttributeReadOnly);
  Type(IDC_COMMENT, "edited");
  const std::string cause =
      "設定ファイルC:\\work\\Kelvane.iniに書き込めませんでした（読み取り専用、ディスクがいっぱい、"
      "または他のプログラムが開いています）。\n";
  // 中止 asks first: ending would lose the edits. No keeps the dialog open.
  user_.answers.push_back(platform::kAnswerNo);
  Click(2);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(LastMessage(), cause + "このまま終了すると変更は失われます。終了しますか？");
  EXPECT_EQ(user_.messages.back().buttons, platform::kButtonsYesNo | platform::kIconWarning);
  EXPECT_TRUE(controls_.end_results.empty());
  EXPECT_TRUE(controls_.quit_codes.empty());
  // タイマセット tells and hands back to the schedule; the edits stay in memory for the next try.
  user_.messages.clear();
  Click(1);
  EXPECT_EQ(LastMessage(),
            cause + "変更は消えずに残っています。次にこの画面を閉じるときにもう一度書き込みます。");
  EXPECT_EQ(controls_.end_results, std::vector<int>{1});
  EXPECT_STREQ(Slot(0).Comment, "edited");
  EXPECT_EQ(files_.Contents("C:\\work\\Kelvane.ini"), "Title1=old\r\n");
  // Once the file can be written, the next close saves them.
  files_.SetAttributes("C:\\work\\Kelvane.ini", platform::kAttributeArchive);
  Open();
  user_.messages.clear();
  Click(2);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_NE(files_.Contents("C:\\work\\Kelvane.ini").find("Comment1=edited\r\n"),
            std::string::npos);
}

}  // namespace
