// Files and folders dropped on the settings dialog.

#include <string>
#include <tuple>

#include "ui/tests/ui_test_support.h"

namespace {

using ui_test::DialogTest;

// Drops paths at chosen points of the dialog and checks the job slot, the control texts and the
// messages that result. An ordinary path counts only inside one of two bands, the upper one for
// the source folder and the lower one for the destination, while a job record loads into the shown
// slot even outside them. The fixture fills the fake file tree before it opens the dialog. Tests
// that empty the job table midway call ShowSlot afterwards, so that the dialog shows the emptied
// slot before the next drop.
class DropTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    files_.AddFile("C:\\data\\work\\a.txt");
    files_.AddDrive("D:");
    files_.AddFolder("D:\\archive");
    Open();
  }
  void Drop(const std::string& path, int x, int y) { DropFile(dialog_, path.c_str(), x, y); }
};

// The proposed store is the source path with "?" for its drive letter, and the title is the last
// folder name: "C:\data\work" gives "?:\data\work" and "work". A root has no folder name, so the
// title stays empty.
TEST_F(DropTest, SourceBandSetsBackupAndProposesStoreAndTitle) {
  struct Case {
    std::string dropped, backup, store, title;
  };
  const Case cases[] = {
      {"C:\\data\\work\\a.txt", "C:\\data\\work", "?:\\data\\work", "work"},
      {"C:\\data\\work", "C:\\data\\work", "?:\\data\\work", "work"},
      {"C:\\", "C:\\", "?:\\", ""},
      {"C:\\a.txt", "C:\\", "?:\\", ""},  // a file from a drive's root: the root, not C:
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    // Each case needs empty fields, because a store or title left from the previous one would be
    // kept.
    ResetJobTable();
    ShowSlot(dialog_, 0);
    // Set beforehand so that the check at the end shows the drop clearing it.
    Slot(0).Done = 1;
    Drop(c.dropped, 300, 95);
    EXPECT_EQ(std::string(Slot(0).Backup), c.backup);
    EXPECT_EQ(std::string(Slot(0).Store), c.store);
    EXPECT_EQ(std::string(Slot(0).Title), c.title);
    EXPECT_EQ(controls_.texts[IDC_BACKUP], c.backup);
    EXPECT_EQ(controls_.texts[IDC_STORE], c.store);
    EXPECT_EQ(controls_.texts[IDC_TITLE], c.title);
    EXPECT_EQ(Slot(0).Done, 0);
  }
}

// The directory attribute must be tested as one bit among others. Comparing the whole value would
// take this folder for a file and give "C:\data".
TEST_F(DropTest, FolderWithOtherAttributesIsTheFolderItself) {
  files_.AddFolder("C:\\data\\secret", platform::kAttributeDirectory |
                                           platform::kAttributeReadOnly |
                                           platform::kAttributeHidden);
  Drop("C:\\data\\secret", 300, 95);
  EXPECT_STREQ(Slot(0).Backup, "C:\\data\\secret");
  EXPECT_STREQ(Slot(0).Title, "secret");
}

TEST_F(DropTest, FilledStoreAndTitleStayAsTheyAre) {
  CopyText(Slot(0).Store, "E:\\keep");
  CopyText(Slot(0).Title, "kept");
  Drop("C:\\data\\work", 300, 95);
  EXPECT_STREQ(Slot(0).Backup, "C:\\data\\work");
  EXPECT_STREQ(Slot(0).Store, "E:\\keep");
  EXPECT_STREQ(Slot(0).Title, "kept");
}

TEST_F(DropTest, DestinationBandSetsStoreOnly) {
  Drop("D:\\archive", 100, 130);
  EXPECT_STREQ(Slot(0).Store, "D:\\archive");
  EXPECT_STREQ(Slot(0).Backup, "");
  EXPECT_STREQ(Slot(0).Title, "");
  EXPECT_EQ(controls_.texts[IDC_STORE], "D:\\archive");
  // This point lies just inside the right and lower bounds. The drop also replaces a store that is
  // already filled, unlike the proposal made from the source band.
  Drop("C:\\data\\work\\a.txt", 629, 144);
  EXPECT_STREQ(Slot(0).Store, "C:\\data\\work");
}

// The bounds are exclusive: x lies between 90 and 630, and y between 80 and 110 for the source or
// between 115 and 145 for the destination.
TEST_F(DropTest, BoundsAndTheRowsBetweenTheBandsBelongToNeither) {
  struct Point {
    int x, y;
  };
  const Point points[] = {{300, 80}, {300, 110}, {300, 112}, {300, 115}, {300, 145},
                          {90, 95},  {630, 95},  {90, 130},  {630, 130}, {50, 50}};
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    Drop("C:\\data\\work", p.x, p.y);
    EXPECT_STREQ(Slot(0).Backup, "");
    EXPECT_STREQ(Slot(0).Store, "");
  }
  // The same path is accepted here, so the drops above failed by their position alone.
  Drop("C:\\data\\work", 91, 81);  // just inside
  EXPECT_STREQ(Slot(0).Backup, "C:\\data\\work");
}

TEST_F(DropTest, PathLongerThanAFieldChangesNothingAndIsTold) {
  Drop("C:\\" + std::string(300, 'x'), 300, 95);
  EXPECT_STREQ(Slot(0).Backup, "");
  EXPECT_STREQ(Slot(0).Store, "");
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(LastMessage(), "フォルダ名が長すぎます");
  Drop("C:\\" + std::string(300, 'x'), 5, 5);  // outside the bands: nothing to refuse
  EXPECT_EQ(user_.messages.size(), 1u);
}

// The longest accepted path has 259 bytes, which makes 260 with its closing zero.
TEST_F(DropTest, DroppedPathsOf259BytesAreTakenLongerOnesRefusedOnEitherBand) {
  for (const auto& [x, y, id] :
       {std::tuple{300, 95, IDC_BACKUP}, std::tuple{300, 130, IDC_STORE}}) {
    for (int length : {258, 259, 260}) {
      SCOPED_TRACE(::testing::Message() << id << " " << length);
      ResetJobTable();
      ShowSlot(dialog_, 0);
      // Without this, the refusal of 260 bytes on the first band would still be the last message
      // when 258 bytes are accepted on the second.
      user_.messages.clear();
      std::string folder = "C:\\" + std::string(static_cast<size_t>(length - 3), 'f');
      files_.AddFolder(folder);
      Drop(folder, x, y);
      const char* field = id == IDC_BACKUP ? Slot(0).Backup : Slot(0).Store;
      EXPECT_EQ(std::string(field), length <= 259 ? folder : "");
      EXPECT_EQ(LastMessage(), length <= 259 ? "" : "フォルダ名が長すぎます");
    }
  }
}

// The final false reports that the path did not convert fully, and the "?" stands for the lost
// character. The band decides which field the message names.
TEST_F(DropTest, NamesWithACharacterShiftJisLacksAreRefusedNamingTheField) {
  DropFile(dialog_, "C:\\Caf?", 300, 95, false);
  EXPECT_EQ(LastMessage(), "対象フォルダにシフトJISで表せない文字があります");
  DropFile(dialog_, "C:\\Caf?", 300, 130, false);
  EXPECT_EQ(LastMessage(), "保存フォルダにシフトJISで表せない文字があります");
  EXPECT_STREQ(Slot(0).Backup, "");
  EXPECT_STREQ(Slot(0).Store, "");
}

// The second byte of these characters equals a backslash. A bytewise search for the last separator
// would cut the title ソフト down to フト.
TEST_F(DropTest, TrailBytesOf0x5CAreNoSeparators) {
  const std::string so_fu_to = "\x83\x5C\x83\x74\x83\x67";  // ソフト
  const std::string hyo = "\x95\x5C";                       // 表
  files_.AddFolder("C:\\" + so_fu_to);
  files_.AddFile("C:\\data\\" + hyo);
  Drop("C:\\" + so_fu_to, 300, 95);
  EXPECT_EQ(std::string(Slot(0).Title), so_fu_to);
  ResetJobTable();
  ShowSlot(dialog_, 0);
  Drop("C:\\data\\" + hyo, 300, 95);  // a file: its folder, not half a character
  EXPECT_STREQ(Slot(0).Backup, "C:\\data");
  EXPECT_STREQ(Slot(0).Title, "data");
}

// Only keys ending in 0 are loaded, whichever slot is shown. Title3 stands before Title0 here, so
// the search must pass over it to find "daily".
TEST_F(DropTest, AJobRecordFillsOnlyTheShownSlotAndPassesTheLengthCheck) {
  std::string record = "C:\\store\\daily.kvl";
  files_.AddFile(record, "Title3=other\nTitle0=daily\nBackup0=C:\\src\nStore9=X:\\\n");
  CurrentSlot = 1;
  ShowSlot(dialog_, 1);
  Drop(record, 5, 5);
  EXPECT_STREQ(Slot(1).Title, "daily");
  EXPECT_STREQ(Slot(1).Backup, "C:\\src");  // no line feed kept
  EXPECT_STREQ(Slot(2).Title, "");
  EXPECT_STREQ(Slot(8).Store, "");
  EXPECT_EQ(controls_.texts[IDC_BACKUP], "C:\\src");

  // This Backup is 300 bytes long. The short title before it is valid, yet it must not be taken
  // either, so the lengths are checked before the slot changes.
  files_.AddFile(record, "Title0=long\r\nBackup0=C:\\" + std::string(297, 'b') + "\r\n");
  Drop(record, 5, 5);
  EXPECT_EQ(LastMessage(), "フォルダ名が長すぎます");
  EXPECT_STREQ(Slot(1).Title, "daily");  // nothing of the record is taken
  EXPECT_STREQ(Slot(1).Backup, "C:\\src");
}

TEST_F(DropTest, JobRecordLoadsIntoTheShownSlotWhereverItIsDropped) {
  std::string record = "C:\\store\\daily.kvl";
  // The single Hour0 value is split at its colon, giving the hour "07" and the minute "05".
  files_.AddFile(record, "Title0=daily\r\nBackup0=C:\\src\r\nHour0=07:05\r\n\r\n");
  CurrentSlot = 4;
  ShowSlot(dialog_, 4);
  Drop(record, 5, 5);
  EXPECT_STREQ(Slot(4).Title, "daily");
  EXPECT_STREQ(Slot(4).Backup, "C:\\src");
  EXPECT_STREQ(Slot(4).Hour, "07");
  EXPECT_EQ(controls_.texts[IDC_TITLE], "daily");
  EXPECT_EQ(controls_.texts[IDC_MINUTE], "05");
  EXPECT_STREQ(Slot(0).Title, "");
}

// Only the lower-case ".kvl" marks a job record. The name is judged before the kind of entry, so a
// folder with that ending is not taken as a source even inside the source band.
TEST_F(DropTest, MarkerIsCaseSensitiveAndCountsInFolderNames) {
  files_.AddFile("C:\\data\\work.Kvl");
  Drop("C:\\data\\work.Kvl", 300, 95);  // an ordinary file
  EXPECT_STREQ(Slot(0).Backup, "C:\\data");

  ResetJobTable();
  ShowSlot(dialog_, 0);
  files_.AddFolder("C:\\old.kvl");
  Drop("C:\\old.kvl", 300, 95);  // a job record that cannot be read: nothing loads
  EXPECT_STREQ(Slot(0).Backup, "");
  EXPECT_STREQ(Slot(0).Title, "");
}

}  // namespace
