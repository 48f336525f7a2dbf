// Folder creation, the Store check and restore under Wine, through the real DLL.

#include <string>

#include "backup/restore.h"
#include "backup/tests/backup_win_support.h"

namespace {

using namespace backup_win_test;

// A drive letter that names no drive here.
std::string MissingDrive() {
  DWORD used = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((used & (1u << (letter - 'A'))) == 0)
      return std::string(1, letter) + ":";
  }
  return "";
}

TEST_F(BackupWinTest, CreateFolderPathOnRealFolders) {
  std::string base = Cp932(scratch_.path());
  EXPECT_TRUE(CreateFolderPath(nullptr, (base + "\\store").c_str()));
  EXPECT_TRUE(CreateFolderPath(nullptr, (base + "\\new").c_str()));
  EXPECT_TRUE(Exists(scratch_.path() + L"\\new"));
  EXPECT_TRUE(CreateFolderPath(nullptr, (base + "\\a\\b\\c").c_str()));
  EXPECT_TRUE(Exists(scratch_.path() + L"\\a\\b\\c"));
  EXPECT_TRUE(CreateFolderPath(nullptr, (base + "\\trailing\\").c_str()));
  EXPECT_TRUE(Exists(scratch_.path() + L"\\trailing"));
  EXPECT_TRUE(CreateFolderPath(nullptr, (base + "\\ソフト\\表").c_str()));
  EXPECT_TRUE(Exists(scratch_.path() + L"\\ソフト\\表"));

  std::wstring marked = scratch_.path() + L"\\marked";
  CreateDirectoryW(marked.c_str(), nullptr);
  SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(CreateFolderPath(nullptr, Cp932(marked).c_str()));
  SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(BackupWinTest, AnImpossiblePathIsToldAndFails) {
  std::string drive = MissingDrive();
  ASSERT_FALSE(drive.empty());
  std::string path = drive + "\\Backup\\Daily";
  bool result = true;
  BoxWatch watch = WithBoxWatcher([&] { result = CreateFolderPath(nullptr, path.c_str()); });
  EXPECT_FALSE(result);
  ASSERT_TRUE(watch.found);
  EXPECT_EQ(watch.caption, L"Kelvane Message");
  EXPECT_EQ(Cp932(watch.text), path + "は存在しないか、または作れません");

  CopyText(JobTable[0].Store, path.c_str());
  int32_t ensured = 1;
  watch = WithBoxWatcher([&] { ensured = EnsureStoreFolder(nullptr, 0); });
  EXPECT_EQ(ensured, 0);
  EXPECT_TRUE(watch.found);
}

TEST_F(BackupWinTest, EnsureStoreFolderMakesNestedFolders) {
  std::wstring nested = scratch_.path() + L"\\Backup\\Daily";
  CopyText(JobTable[0].Store, Cp932(nested).c_str());
  EXPECT_EQ(EnsureStoreFolder(nullptr, 0), 1);
  EXPECT_TRUE(Exists(nested));
  JobTable[0].Title[0] = 0;
  CopyText(JobTable[0].Store, Cp932(scratch_.path() + L"\\Other").c_str());
  EXPECT_EQ(EnsureStoreFolder(nullptr, 0), 1);
  EXPECT_FALSE(Exists(scratch_.path() + L"\\Other"));
}

TEST_F(BackupWinTest, RestoreIntoAMissingSourceFolderWithBothUpdateModes) {
  File(L"a.doc", "first");
  File(L"sub\\b.txt", "second");
  Job("*.*", 0);
  RunBackup(nullptr, 0, 1);
  ASSERT_TRUE(Exists(Archive()));

  RemoveTree(src_);
  RunRestore(nullptr, 0);
  EXPECT_EQ(ReadBytes(src_ + L"\\a.doc"), "first");
  EXPECT_EQ(ReadBytes(src_ + L"\\sub\\b.txt"), "second");

  // -c1 overwrites whatever the age; -d1 keeps a file newer than its stored copy.
  File(L"a.doc", "newer");
  SetAge(src_ + L"\\a.doc", 3600);
  Job("*.*", 1);
  RunRestore(nullptr, 0);
  EXPECT_EQ(ReadBytes(src_ + L"\\a.doc"), "newer");
  Job("*.*", 0);
  RunRestore(nullptr, 0);
  EXPECT_EQ(ReadBytes(src_ + L"\\a.doc"), "first");
}

TEST_F(BackupWinTest, RestoreIntoNestedMissingFoldersWhoseNamesEndIn0x5C) {
  // "ソ" is 0x83 0x5C and "表" 0x95 0x5C: no byte of them is a separator, in the quoted source
  // folder of the command line or in the prefix walk that makes the folders again.
  src_ = scratch_.path() + L"\\資料ソ\\表";
  store_ = scratch_.path() + L"\\保管ソ";
  CreateDirectoryW((scratch_.path() + L"\\資料ソ").c_str(), nullptr);
  CreateDirectoryW(src_.c_str(), nullptr);
  CreateDirectoryW(store_.c_str(), nullptr);
  File(L"a.doc", "first");
  File(L"ソ\\b.txt", "second");
  Job("*.*", 0);
  RunBackup(nullptr, 0, 1);
  ASSERT_TRUE(Exists(Archive()));
  EXPECT_EQ(MaskTime(Report()), "Docs.LZH は<time> 正常にバックアップを終了しました");

  RemoveTree(scratch_.path() + L"\\資料ソ");
  RunRestore(nullptr, 0);
  EXPECT_EQ(ReadBytes(src_ + L"\\a.doc"), "first");
  EXPECT_EQ(ReadBytes(src_ + L"\\ソ\\b.txt"), "second");
}

TEST_F(BackupWinTest, AFailingRestoreTellsTheUser) {
  // No archive yet: the archiver cannot open it, and the user reads its text.
  BoxWatch watch = WithBoxWatcher([] { RunRestore(nullptr, 0); });
  ASSERT_TRUE(watch.found);
  EXPECT_EQ(watch.caption, L"Kelvane Message");
  EXPECT_EQ(Cp932(watch.text).substr(0, std::string("リストアに失敗しました\n").size()),
            "リストアに失敗しました\n");
  EXPECT_NE(Cp932(watch.text), "リストアに失敗しました\n不明なエラーです");
  // Under the code's text, the DLL's own line names the archive and the cause, in Japanese.
  const std::string head = "リストアに失敗しました\nLZH ファイルを開く事が出来ません。\n";
  std::string text = Cp932(watch.text);
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_NE(text.find("Docs.lzh: 書庫を開けないか、作れません", head.size()), std::string::npos)
      << text;
}

}  // namespace
