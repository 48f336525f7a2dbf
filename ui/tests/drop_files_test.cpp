// Files and folders dropped on the settings dialog.

#include <string>

#include "ui/tests/ui_test_support.h"

namespace {

using ui_test::DialogTest;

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
    ResetJobTable();
    ShowSlot(dialog_, 0);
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
  Drop("C:\\data\\work\\a.txt", 629, 144);
  EXPECT_STREQ(Slot(0).Store, "C:\\data\\work");
}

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
  Drop("C:\\data\\work", 91, 81);  // just inside
  EXPECT_STREQ(Slot(0).Backup, "C:\\data\\work");
}

TEST_F(DropTest, PathLongerThanAFieldChangesNothing) {
  Drop("C:\\" + std::string(300, 'x'), 300, 95);
  EXPECT_STREQ(Slot(0).Backup, "");
  EXPECT_STREQ(Slot(0).Store, "");
}

TEST_F(DropTest, JobRecordLoadsIntoTheShownSlotWhereverItIsDropped) {
  std::string record = "C:\\store\\daily.kvl";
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
