// The locked-file scan against the fake file system's Windows listings.

#include <string>
#include <vector>

#include "backup/locked_scan.h"
#include "backup/tests/backup_test_support.h"

namespace {

using backup_test::BackupTest;
using Strings = std::vector<std::string>;

Strings Locked() {
  Strings entries;
  for (int i = 1; i <= LockedCount; ++i)
    entries.push_back(LockedList[i]);
  return entries;
}

void AddLocked(fakes::FakeFileSystem& fs, const std::string& path) {
  fs.AddFile(path);
  fs.Lock(path);
}

class LockedScanTest : public BackupTest {};

TEST_F(LockedScanTest, RecordsPathsBelowTheSourceFolderDepthFirst) {
  AddLocked(fs_, "C:\\src\\b.doc");
  AddLocked(fs_, "C:\\src\\a\\deep\\x.txt");
  AddLocked(fs_, "C:\\src\\c.txt");
  fs_.AddFile("C:\\src\\free.txt");
  AddLocked(fs_, "C:\\src\\.hidden\\y.txt");  // a folder with a leading dot is not entered
  AddLocked(fs_, "C:\\src\\.dotfile");        // a file with one is tested
  fs_.AddFolder("C:\\src\\ro", platform::kAttributeReadOnly | platform::kAttributeHidden);
  AddLocked(fs_, "C:\\src\\ro\\z.txt");
  ScanLockedFiles("C:\\src", "*.*");
  EXPECT_EQ(Locked(), (Strings{".dotfile", "a\\deep\\x.txt", "b.doc", "c.txt", "ro\\z.txt"}));
  // Every listing was closed before its entries were looked at; no folder was tested as a file.
  for (const std::string& opened : fs_.opened)
    EXPECT_FALSE(fs_.IsFolder(opened)) << opened;
}

TEST_F(LockedScanTest, ThePatternFiltersFoldersToo) {
  AddLocked(fs_, "C:\\src\\old\\a.doc");
  AddLocked(fs_, "C:\\src\\sub.doc\\b.doc");
  ScanLockedFiles("C:\\src", "*.doc");
  EXPECT_EQ(Locked(), (Strings{"sub.doc\\b.doc"}));
}

TEST_F(LockedScanTest, OnlyTheFirst512EntriesOfAFolderAreExamined) {
  for (int i = 0; i < 600; ++i)
    AddLocked(fs_, "C:\\src\\f" + std::to_string(1000 + i) + ".txt");
  ScanLockedFiles("C:\\src", "f*.txt");
  EXPECT_EQ(LockedCount, 10);
  EXPECT_EQ(fs_.opened.size(), 512u);
  EXPECT_STREQ(LockedList[10], "f1511.txt");
}

TEST_F(LockedScanTest, TwelveLockedFilesKeepNineAndTheLast) {
  for (int i = 0; i < 12; ++i)
    AddLocked(fs_, "C:\\src\\f" + std::to_string(10 + i) + ".txt");
  ScanLockedFiles("C:\\src", "*.txt");
  EXPECT_EQ(LockedCount, 10);
  EXPECT_STREQ(LockedList[1], "f10.txt");
  EXPECT_STREQ(LockedList[9], "f18.txt");
  EXPECT_STREQ(LockedList[10], "f21.txt");
}

TEST_F(LockedScanTest, AFileMatchingTwoPatternsIsRecordedTwice) {
  AddLocked(fs_, "C:\\src\\a.doc");
  PatternList patterns;
  SplitPatterns("*.doc a.*", "C:\\src", patterns);
  EXPECT_EQ(patterns.count, 2);
  EXPECT_EQ(Locked(), (Strings{"a.doc", "a.doc"}));
}

TEST_F(LockedScanTest, APatternWithAFolderPartListsThatFolder) {
  AddLocked(fs_, "C:\\src\\sub\\a.txt");
  AddLocked(fs_, "C:\\src\\sub\\deeper\\b.txt");
  AddLocked(fs_, "C:\\src\\c.txt");
  fs_.AddFile("C:\\src\\sub\\free.txt");
  ScanLockedFiles("C:\\src", "sub\\*.txt");
  EXPECT_EQ(fs_.listed.front(), "C:\\src\\sub\\*.txt");
  EXPECT_EQ(Locked(), (Strings{"sub\\a.txt"}));
  LockedCount = 0;
  ScanLockedFiles("C:\\src", "sub\\*.*");
  EXPECT_EQ(Locked(), (Strings{"sub\\a.txt", "sub\\deeper\\b.txt"}));
}

TEST_F(LockedScanTest, ADriveRootGetsOneBackslash) {
  fs_.AddDrive("E:");
  AddLocked(fs_, "E:\\a.txt");
  AddLocked(fs_, "E:\\sub\\b.txt");
  ScanLockedFiles("E:\\", "*.*");
  EXPECT_EQ(Locked(), (Strings{"a.txt", "sub\\b.txt"}));
  EXPECT_EQ(fs_.listed, (Strings{"E:\\*.*", "E:\\sub\\*.*"}));
}

TEST_F(LockedScanTest, PathsPast259BytesAreNeitherTestedNorEntered) {
  std::string folder = "C:\\src\\" + std::string(240, 'd');
  AddLocked(fs_, folder + "\\" + std::string(11, 'a'));  // 259 bytes: tested
  AddLocked(fs_, folder + "\\" + std::string(12, 'b'));  // 260 bytes: left alone
  ScanLockedFiles("C:\\src", "*.*");
  EXPECT_EQ(Locked(), (Strings{std::string(240, 'd') + "\\" + std::string(11, 'a')}));
  for (const std::string& opened : fs_.opened)
    EXPECT_LE(opened.size(), 259u);
}

TEST_F(LockedScanTest, AMissingFolderOrNoMatchAddsNothing) {
  ScanLockedFiles("C:\\missing", "*.*");
  ScanLockedFiles("C:\\src", "*.xls");
  EXPECT_EQ(LockedCount, 0);
}

}  // namespace
