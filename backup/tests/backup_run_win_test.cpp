// The backup run end to end under Wine: real folders, real locks, the real UNLHA32.dll.

#include <algorithm>
#include <string>
#include <vector>

#include "backup/tests/backup_win_support.h"

namespace {

using namespace backup_win_test;
using Strings = std::vector<std::string>;

// Runs whole backups on scratch folders and checks what they leave on disk: the report, the job
// record and the members of the archive. A test fills src_ through File and LockedFile, sets slot
// 0 with Job, calls RunBackup, then compares the results with the clock fields masked.
// LockedEntries reads the globals LockedCount and LockedList that the last run left, counting from
// 1, so it must be called before another run. Locks stay held during a run and have to be released
// before the source tree can be removed.
Strings LockedEntries() {
  Strings entries;
  for (int i = 1; i <= LockedCount; ++i)
    entries.push_back(LockedList[i]);
  return entries;
}

// Works on its own copy, so the caller's list keeps its order. Needed where the scan may list
// files in another order than the test made them.
Strings Sorted(Strings names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The code picks the report expected for that many locked files: 0 is success, 3 a partial backup,
// 4 a failed one. It is not compared with ResultCode here.
struct LockCase {
  int locked;
  int32_t code;
};

TEST_F(BackupWinTest, LockedFilesDecideTheRunAndAreLeftOut) {
  // Nine is the highest count here that still gives an archive and ten the lowest that fails;
  // twelve shows that going past ten changes nothing.
  const LockCase cases[] = {{0, 0}, {1, 3}, {9, 3}, {10, 4}, {12, 4}};
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.locked);
    // Files opened without sharing cannot be deleted, so the locks of the previous case go before
    // its tree.
    locks_.Release();
    RemoveTree(src_);
    // The checks below go by existence: an archive or record left from nine locked files would
    // make the case of ten fail.
    DeleteFileW(Archive().c_str());
    DeleteFileW((store_ + L"\\Docs.kvl").c_str());
    CreateDirectoryW(src_.c_str(), nullptr);
    File(L"free.doc");
    Strings expected;
    for (int i = 0; i < c.locked; ++i) {
      std::wstring name = i == 0 ? L"sub\\a.doc" : L"l" + std::to_wstring(10 + i) + L".doc";
      LockedFile(name);
      expected.push_back(Cp932(name));
    }
    Job("*.*");
    RunBackup(nullptr, 0, 1);
    std::string report = MaskTime(Report());
    if (c.code == 0) {
      EXPECT_EQ(report, "Docs.LZH は<time> 正常にバックアップを終了しました");
    } else if (c.code == 3) {
      EXPECT_EQ(Sorted(LockedEntries()), Sorted(expected));
      std::string text =
          "<time> 一部バックアップできませんでした\r\n次のファイルは使用中（ロック）でした\r\n";
      // The report names the files in the order of LockedList, so the expected text is built from
      // that list and not from the order of creation.
      for (const std::string& entry : LockedEntries())
        text += Src() + "\\" + entry + "\r\n";
      EXPECT_EQ(report, text);
    } else {
      EXPECT_EQ(LockedCount, 10);
      EXPECT_EQ(
          report,
          "[失敗]<time> ロック中のファイルが１０個以上あります、バックアップできませんでした\r\n");
    }
    if (c.code == 4) {
      EXPECT_FALSE(Exists(Archive()));
      EXPECT_FALSE(HasRecord());
      continue;
    }
    EXPECT_TRUE(HasRecord());
    locks_.Release();
    Strings members = Members(Archive());
    EXPECT_TRUE(Contains(members, "free.doc"));
    for (const std::string& name : expected)
      EXPECT_FALSE(Contains(members, name)) << name;
  }
}

TEST_F(BackupWinTest, SeveralPatternsGoIntoOneArchive) {
  File(L"a.doc");
  File(L"b.txt");
  File(L"c.xls");
  File(L"deep\\d.txt");
  // The middle word matches no file, and the run must still succeed with the patterns on both
  // sides of it.
  Job("*.doc ab *.txt");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(MaskTime(Report()), "Docs.LZH は<time> 正常にバックアップを終了しました");
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, "a.doc"));
  EXPECT_TRUE(Contains(members, "b.txt"));
  EXPECT_TRUE(Contains(members, "deep\\d.txt"));
  EXPECT_FALSE(Contains(members, "c.xls"));
  EXPECT_FALSE(Contains(members, "ab"));
}

TEST_F(BackupWinTest, OnlyTheFirstTenOfTwelvePatternsAreArchived) {
  std::string wild_name;
  // Each file has an extension of its own, so a member tells which pattern was used: f10.x10 must
  // be there, f11.x11 must not, and *.x1 must not pick it up.
  for (int i = 1; i <= 12; ++i) {
    File(L"f" + std::to_wstring(i) + L".x" + std::to_wstring(i));
    wild_name += "*.x" + std::to_string(i) + " ";
  }
  Job(wild_name.c_str());
  RunBackup(nullptr, 0, 1);
  Strings members = Members(Archive());
  for (int i = 1; i <= 12; ++i) {
    std::string name = "f" + std::to_string(i) + ".x" + std::to_string(i);
    EXPECT_EQ(Contains(members, name), i <= 10) << name;
  }
}

TEST_F(BackupWinTest, UpdateOneTakesOnlyNewerFiles) {
  File(L"old.doc", "stored");
  File(L"new.doc", "stored");
  // The first run takes both files, so the second has a stored version of each to compare with.
  Job("*.doc", 0);
  RunBackup(nullptr, 0, 1);
  File(L"old.doc", "changed but older");
  // Writing a file renews its time, so the age is set after the new content.
  SetAge(src_ + L"\\old.doc", -7200);
  File(L"new.doc", "changed and newer");
  SetAge(src_ + L"\\new.doc", 7200);
  Job("*.doc", 1);
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(MaskTime(Report()), "Docs.LZH は<time> 正常にバックアップを終了しました");
  std::wstring restored = scratch_.path() + L"\\restored";
  CreateDirectoryW(restored.c_str(), nullptr);
  // Both names are in the archive whichever version was kept; only the extracted content tells
  // them apart.
  ASSERT_EQ(RunLine("x -c1 \"" + Cp932(Archive()) + "\" \"" + Cp932(restored) + "\\\" *.*"), 0);
  EXPECT_EQ(ReadBytes(restored + L"\\old.doc"), "stored");
  EXPECT_EQ(ReadBytes(restored + L"\\new.doc"), "changed and newer");
}

TEST_F(BackupWinTest, HeldJobWritesNothingAndMissingSourceOnlyReports) {
  File(L"a.doc");
  Job().Stop = 1;
  // No watcher runs here, so a box opened for a held job would wait for an OK that nobody presses.
  RunBackup(nullptr, 0, 0);
  EXPECT_FALSE(Exists(store_ + L"\\Docs.rst"));
  EXPECT_FALSE(Exists(Archive()));

  // Job does not touch Stop, so it is cleared by hand. Backup is changed after the call because
  // Job writes it again.
  Job().Stop = 0;
  CopyText(JobTable[0].Backup, (Src() + "\\missing").c_str());
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(MaskTime(Report()), "[失敗]<time> バックアップ先が存在しませんでした");
  EXPECT_FALSE(HasRecord());
  EXPECT_FALSE(Exists(Archive()));
}

TEST_F(BackupWinTest, QuietZeroShowsTheReportQuietOneDoesNot) {
  File(L"a.doc");
  ASSERT_TRUE(WriteBytes(store_ + L"\\Docs.rst", "old report"));
  std::string stored_while_open;
  // The callback reads the report on the watcher thread while the box is still open, and the
  // watcher is joined before the results are checked.
  BoxWatch watch =
      WithBoxWatcher([] { RunBackup(nullptr, 0, 0); }, [&] { stored_while_open = Report(); });
  ASSERT_TRUE(watch.found);
  EXPECT_EQ(watch.caption, L"Kelvane 実行結果");
  EXPECT_EQ(MaskTime(Cp932(watch.text)), "Docs.LZH は<time> 正常にバックアップを終了しました");
  // The new report was stored whole before the box opened.
  EXPECT_EQ(MaskTime(stored_while_open), "Docs.LZH は<time> 正常にバックアップを終了しました");

  RunBackup(nullptr, 0, 1);
  HWND box = nullptr;
  EnumWindows(FindOwnMessageBox, reinterpret_cast<LPARAM>(&box));
  EXPECT_EQ(box, nullptr);
}

// sub\c.txt is locked in a folder whose name does not match *.txt: the archiver enters it, and so
// does the scan, which leaves the file out and lists it.
TEST_F(BackupWinTest, ALockedFileInASubfolderIsFoundWhateverThePattern) {
  File(L"a.txt");
  File(L"b.doc");
  File(L"sub\\d.txt");
  LockedFile(L"sub\\c.txt");
  Job("*.txt");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedEntries(), (Strings{"sub\\c.txt"}));
  EXPECT_EQ(ResultCode, 3);
  EXPECT_EQ(MaskTime(Report()),
            "<time> 一部バックアップできませんでした\r\n次のファイルは使用中（ロッ"
            "ク）でした\r\n" +
                Src() + "\\sub\\c.txt\r\n");
  EXPECT_TRUE(HasRecord());
  locks_.Release();
  Strings members = Members(Archive());
  EXPECT_EQ(Sorted(members), (Strings{"a.txt", "sub\\d.txt"}));
}

TEST_F(BackupWinTest, NineLockedFilesWithPathsNear259Bytes) {
  // Source folder and names sized so that every locked file's path is 255 to 259 bytes.
  std::wstring deep = src_;
  // Each round adds a backslash and at most 40 letters, ending at 190 or 191 characters. From 60
  // it goes 101, 142, 183, 191.
  while (deep.size() < 190)
    deep += L"\\" + std::wstring(std::min<size_t>(40, 190 - deep.size()), L'd');
  ASSERT_TRUE(WriteBytes(deep + L"\\free.doc", "free"));
  std::string relative_folder = Cp932(deep.substr(src_.size() + 1));
  Strings expected;
  for (int i = 0; i < 9; ++i) {
    // With a folder of 191 characters and i = 0 the name gets 67: one digit, 62 letters and
    // ".doc". Path length is then 191 + 1 + 67 = 259; i % 5 shortens it down to 255.
    size_t length = 259 - deep.size() - 1 - (i % 5);
    std::wstring name = std::to_wstring(i) + std::wstring(length - 5, L'n') + L".doc";
    std::wstring path = deep + L"\\" + name;
    ASSERT_LE(path.size(), 259u);
    ASSERT_TRUE(WriteBytes(path, "locked"));
    ASSERT_TRUE(locks_.Lock(path));
    expected.push_back(relative_folder + "\\" + Cp932(name));
  }
  Job("*.*");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(Sorted(LockedEntries()), Sorted(expected));
  std::string report = MaskTime(Report());
  // In code page 932 these 40 bytes are "<time> ", sixteen two-byte characters and the \r, so the
  // comparison ends before the file names.
  EXPECT_EQ(report.substr(0, 40),
            std::string("<time> 一部バックアップできませんでした\r\n").substr(0, 40));
  EXPECT_TRUE(report.find("[失敗]") == std::string::npos) << report;
  locks_.Release();
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, relative_folder + "\\free.doc"));
  for (const std::string& name : expected)
    EXPECT_FALSE(Contains(members, name));
}

TEST_F(BackupWinTest, APatternWithAFolderPartReachesTheArchiverWhole) {
  File(L"sub\\a.txt");
  File(L"c.txt");
  LockedFile(L"sub\\b.txt");
  Job("sub\\*.txt");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedEntries(), (Strings{"sub\\b.txt"}));
  // The scan left sub\b.txt out; the archiver takes what its pattern names, never c.txt.
  EXPECT_EQ(MaskTime(Report()).substr(0, 40),
            std::string("<time> 一部バックアップできませんでした\r\n").substr(0, 40));
  locks_.Release();
  // Whether an archive exists is left open; if there is one, it must hold neither file.
  if (Exists(Archive())) {
    Strings members = Members(Archive());
    EXPECT_FALSE(Contains(members, "c.txt"));
    EXPECT_FALSE(Contains(members, "sub\\b.txt"));
  }
}

TEST_F(BackupWinTest, ANameWithoutAShiftJisFormIsArchivedUnderItsOwnName) {
  File(L"\uD55C\uAD6D.txt");  // Hangul: no code page 932 form
  File(L"plain.txt");
  Job("*.*");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedCount, 0);
  EXPECT_EQ(MaskTime(Report()), "Docs.LZH は<time> 正常にバックアップを終了しました");
  std::wstring restored = scratch_.path() + L"\\restored";
  CreateDirectoryW(restored.c_str(), nullptr);
  EXPECT_EQ(RunLine("x -c1 \"" + Cp932(Archive()) + "\" \"" + Cp932(restored) + "\\\" *.*"), 0);
  EXPECT_EQ(ReadBytes(restored + L"\\\uD55C\uAD6D.txt"), "data");
}

// A Backup that is a drive root: the build maps a drive letter of the prefix (KELVANE_ROOT_DRIVE)
// to a folder of its own (KELVANE_ROOT_DRIVE_FOLDER), which the test fills through drive Z:.
TEST_F(BackupWinTest, ADriveRootSourceEndToEnd) {
  const wchar_t* drive = _wgetenv(L"KELVANE_ROOT_DRIVE");
  std::wstring folder = WinePathFromEnv(L"KELVANE_ROOT_DRIVE_FOLDER");
  // The backslash matters: a bare drive letter means the current folder of that drive, not its
  // root.
  if (drive == nullptr || folder.empty() ||
      GetFileAttributesW((std::wstring(drive) + L"\\").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no drive letter is mapped to a folder in this Wine prefix";
  // Whatever the mapped folder held is deleted, so the variable must name a folder kept for this
  // test.
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  src_ = folder;
  File(L"a.doc");
  File(L"sub\\b.doc");
  LockedFile(L"sub\\c.doc");
  Job("*.*");
  std::string root = Cp932(drive) + "\\";
  // Has to follow Job, which fills Backup from src_, the same folder by its Z: path.
  CopyText(JobTable[0].Backup, root.c_str());
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedEntries(), (Strings{"sub\\c.doc"}));
  // The root already ends in a backslash and the report adds its own, so drive E: would give
  // E:\\sub\c.doc.
  EXPECT_EQ(MaskTime(Report()),
            "<time> 一部バックアップできませんでした\r\n次のファイルは使用中（ロック）"
            "でした\r\n" +
                root + "\\sub\\c.doc\r\n");
  locks_.Release();
  Strings members = Members(Archive());
  EXPECT_TRUE(Contains(members, "a.doc"));
  EXPECT_TRUE(Contains(members, "sub\\b.doc"));
  EXPECT_FALSE(Contains(members, "sub\\c.doc"));
  RemoveTree(folder);
}

TEST_F(BackupWinTest, LeavesAnArchiveForThePeerReader) {
  std::wstring peer = WinePathFromEnv(L"KELVANE_BACKUP_PEER_ARCHIVE");
  if (peer.empty())
    GTEST_SKIP() << "KELVANE_BACKUP_PEER_ARCHIVE is not set";
  // Fixed seeds give the same bytes in every run.
  File(L"a.doc", SampleText(50000, 7));
  File(L"sub\\b.txt", SampleText(3000, 8));
  LockedFile(L"sub\\c.txt");
  Job("*.*");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(LockedCount, 1);
  ASSERT_TRUE(Exists(Archive()));
  // FALSE lets the copy replace an archive from an earlier run.
  ASSERT_TRUE(CopyFileW(Archive().c_str(), peer.c_str(), FALSE));
}

}  // namespace
