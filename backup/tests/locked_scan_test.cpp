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
  AddLocked(fs_, "C:\\src\\.hidden\\y.txt");  // the archiver enters a folder with a leading dot
  AddLocked(fs_, "C:\\src\\.dotfile");        // and takes a file with one
  fs_.AddFolder("C:\\src\\ro", platform::kAttributeReadOnly | platform::kAttributeHidden);
  AddLocked(fs_, "C:\\src\\ro\\z.txt");
  ScanLockedFiles("C:\\src", "*.*");
  EXPECT_EQ(Locked(), (Strings{".dotfile", ".hidden\\y.txt", "a\\deep\\x.txt", "b.doc", "c.txt",
                               "ro\\z.txt"}));
  // Every listing was closed before its entries were looked at; no folder was tested as a file.
  for (const std::string& opened : fs_.opened)
    EXPECT_FALSE(fs_.IsFolder(opened)) << opened;
}

// The pattern picks files only: the archiver enters every folder, whatever its name.
TEST_F(LockedScanTest, EveryFolderIsEnteredWhateverThePattern) {
  AddLocked(fs_, "C:\\src\\old\\a.doc");
  AddLocked(fs_, "C:\\src\\sub.doc\\b.doc");
  AddLocked(fs_, "C:\\src\\old\\deeper\\c.txt");  // no match: not tested
  AddLocked(fs_, "C:\\src\\x.doc.bak");
  ScanLockedFiles("C:\\src", "*.doc");
  EXPECT_EQ(Locked(), (Strings{"old\\a.doc", "sub.doc\\b.doc"}));
  EXPECT_EQ(fs_.listed, (Strings{"C:\\src\\*", "C:\\src\\old\\*", "C:\\src\\old\\deeper\\*",
                                 "C:\\src\\sub.doc\\*"}));
  for (const std::string& opened : fs_.opened)
    EXPECT_EQ(opened.substr(opened.size() - 4), ".doc") << opened;
}

// 表 is 0x95 0x5C: a source folder that ends in it has no separator at its end, and a folder
// below it is entered and its files recorded below the source folder.
TEST_F(LockedScanTest, ASourceFolderEndingInA5CTrailByteIsScannedBelow) {
  AddLocked(fs_, "C:\\表\\sub\\a.txt");
  AddLocked(fs_, "C:\\表\\b.txt");
  fs_.AddFile("C:\\表\\sub\\c.doc");
  ScanLockedFiles("C:\\表", "*.txt");
  EXPECT_EQ(Locked(), (Strings{"b.txt", "sub\\a.txt"}));
  EXPECT_EQ(fs_.listed.front(), "C:\\表\\*");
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
  EXPECT_EQ(fs_.listed.front(), "C:\\src\\sub\\*");
  EXPECT_EQ(Locked(), (Strings{"sub\\a.txt", "sub\\deeper\\b.txt"}));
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
  EXPECT_EQ(fs_.listed, (Strings{"E:\\*", "E:\\sub\\*"}));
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
