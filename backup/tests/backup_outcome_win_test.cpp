// What a backup run tells when the real DLL meets trouble under Wine: files it had to leave out,
// a full store disk, a damaged archive, and the paths the scan must still walk.

#include <string>
#include <vector>

#include "backup/result_report.h"
#include "backup/tests/backup_win_support.h"

namespace {

using namespace backup_win_test;
using Strings = std::vector<std::string>;

// Bytes that do not compress: a full disk stays full whatever the method.
std::string NoiseBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 23);
  }
  return bytes;
}

bool HasText(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A locked file whose name has no Shift_JIS form cannot be listed by the scan, nor excluded on
// the command line: the archiver leaves it out, the run is done with it left out, and the
// archiver's line names it (its name as Shift_JIS shows it) and says why.
TEST_F(BackupWinTest, ALockedFileWithoutAShiftJisNameIsLeftOutAndNamed) {
  File(L"plain.txt");
  LockedFile(L"\uD55C\uAD6D.txt");  // Hangul: no code page 932 form
  Job("*.*");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedCount, 0);
  EXPECT_EQ(ResultCode, kResultDoneWithLocked);
  std::string report = MaskTime(Report());
  EXPECT_EQ(report.rfind("<time> 一部バックアップできませんでした\r\n", 0), 0u) << report;
  EXPECT_TRUE(HasText(report, Src() + "\\__.txt: ほかのプログラムが使用中か、読む権限がないため、"
                                      "格納しませんでした（エラー 0x8025）\r\n"))
      << report;
  EXPECT_TRUE(HasRecord());
  locks_.Release();
  EXPECT_TRUE(Contains(Members(Archive()), "plain.txt"));
}

// The build mounts a small tmpfs for this test when it can (KELVANE_FULL_DISK_FOLDER, with a
// marker file inside when the mount worked).
TEST_F(BackupWinTest, AFullStoreDiskIsSaidToBeFull) {
  std::wstring full = WinePathFromEnv(L"KELVANE_FULL_DISK_FOLDER");
  if (full.empty() || !Exists(full + L"\\mounted"))
    GTEST_SKIP() << "no small disk was mounted for this test";
  std::wstring store = full + L"\\store";
  RemoveTree(store);
  ASSERT_TRUE(CreateDirectoryW(store.c_str(), nullptr));
  File(L"big.bin", NoiseBytes(1 << 20, 5));
  File(L"small.txt");
  Job("*.*");
  CopyText(JobTable[0].Store, Cp932(store).c_str());
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(ResultCode, 0x8013);
  std::string report = MaskTime(ReadBytes(store + L"\\Docs.rst"));
  EXPECT_EQ(report.rfind("[失敗]<time> UNLHAエラーでバックアップができませんでした\r\n", 0), 0u)
      << report;
  EXPECT_TRUE(HasText(report, Cp932(store) + "\\Docs.lzh: 保存先のディスクがいっぱいです。"))
      << report;
  EXPECT_FALSE(Exists(store + L"\\Docs.lzh"));
  RemoveTree(store);
}

// An archive cut short by an earlier crash: kept aside byte for byte under a name that says so,
// and a new one made in the same run. The new one goes to the peer reader too.
TEST_F(BackupWinTest, ATruncatedArchiveIsKeptAsideAndANewOneMade) {
  File(L"a.doc", SampleText(40000, 3));
  File(L"sub\\b.txt", SampleText(9000, 4));
  Job("*.*");
  RunBackup(nullptr, 0, 1);
  ASSERT_EQ(ResultCode, 0);
  std::string whole = ReadBytes(Archive());
  std::string cut = whole.substr(0, whole.size() / 2);
  ASSERT_TRUE(WriteBytes(Archive(), cut));
  File(L"c.txt", "new");
  RunBackup(nullptr, 0, 1);
  std::wstring kept = store_ + L"\\Docs（破損）.lzh";
  EXPECT_EQ(ReadBytes(kept), cut);
  EXPECT_EQ(ResultCode, 0);
  EXPECT_EQ(MaskTime(Report()), "Docs.LZH は<time> 正常にバックアップを終了しました\r\n書庫 " +
                                    Cp932(Archive()) + " は壊れていて読めないため、" + Cp932(kept) +
                                    " の名前でそのまま残し、新しい書庫を作りました\r\n");
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, "a.doc"));
  EXPECT_TRUE(Contains(members, "sub\\b.txt"));
  EXPECT_TRUE(Contains(members, "c.txt"));
  // Damaged again: the next name, the first kept copy untouched.
  ASSERT_TRUE(WriteBytes(Archive(), cut.substr(0, 100)));
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(ReadBytes(kept), cut);
  EXPECT_EQ(ReadBytes(store_ + L"\\Docs（破損2）.lzh"), cut.substr(0, 100));
  EXPECT_TRUE(Contains(Members(Archive()), "c.txt"));
  std::wstring peer = WinePathFromEnv(L"KELVANE_BACKUP_PEER_REMADE");
  if (!peer.empty()) {
    EXPECT_TRUE(CopyFileW(Archive().c_str(), peer.c_str(), FALSE));
  }
}

// A WildName of exactly three characters is a pattern of its own, not replaced by *.*.
TEST_F(BackupWinTest, AThreeCharacterWildNameIsThePattern) {
  File(L"a.c");
  File(L"sub\\b.c");
  File(L"c.h");
  Job("*.c");
  RunBackup(nullptr, 0, 1);
  EXPECT_STREQ(JobTable[0].WildName, "*.c");
  EXPECT_EQ(ResultCode, 0);
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, "a.c"));
  EXPECT_TRUE(Contains(members, "sub\\b.c"));
  EXPECT_FALSE(Contains(members, "c.h"));
}

// 表 ends in 0x5C: a source folder named so has no separator at its end, and the scan still
// enters the folders below it.
TEST_F(BackupWinTest, ALockedFileBelowASourceFolderEndingInA5CTrailByteIsFound) {
  std::wstring source = src_ + L"\\表";
  ASSERT_TRUE(CreateDirectoryW(source.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(source + L"\\free.txt", "free"));
  ASSERT_TRUE(WriteBytes(source + L"\\sub\\held.txt", "held"));
  ASSERT_TRUE(locks_.Lock(source + L"\\sub\\held.txt"));
  Job("*.txt");
  CopyText(JobTable[0].Backup, Cp932(source).c_str());
  RunBackup(nullptr, 0, 1);
  ASSERT_EQ(LockedCount, 1);
  EXPECT_STREQ(LockedList[1], "sub\\held.txt");
  EXPECT_EQ(ResultCode, kResultDoneWithLocked);
  locks_.Release();
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, "free.txt"));
  EXPECT_FALSE(Contains(members, "sub\\held.txt"));
}

}  // namespace
