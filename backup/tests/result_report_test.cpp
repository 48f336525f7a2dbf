// The result report: its texts as bytes, the stored file, the 768-byte rule and its reading.

#include <string>

#include "backup/archiver_binding.h"
#include "backup/result_report.h"
#include "backup/tests/backup_test_support.h"

namespace {

using backup_test::BackupTest;

// Every test starts from the job that Job() fills in after the base set-up has run. The expected
// strings below rest on it: slot 0, title Docs, source C:\src, store D:\store and a clock at 3
// March, 9:05.
class ResultReportTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    Job();
  }
};

// One result code, the local time it is written at, and the bytes expected in the stored file,
// where lines end in \r\n. Numbers below ten are padded with a space, so 3, 3, 9, 5 gives " 3月 3日
// 9時 5分".
struct TextCase {
  int32_t code;
  int month, day, hour, minute;
  const char* stored;
};

TEST_F(ResultReportTest, TextsByCodeAsStoredBytes) {
  // Only code 0 names the archive, and codes 0 and 3 carry no [失敗] mark. Codes without a text of
  // their own, here 1, 0x8008 and -1, end in the unknown error line. The locked list is empty, so
  // code 3 ends after its first line.
  const TextCase cases[] = {
      {0, 3, 3, 9, 5, "Docs.LZH は 3月 3日  9時 5分 正常にバックアップを終了しました"},
      {0, 11, 11, 12, 30, "Docs.LZH は11月11日 12時30分 正常にバックアップを終了しました"},
      {2, 3, 3, 9, 5, "[失敗] 3月 3日  9時 5分 バックアップ先が存在しませんでした"},
      {3, 3, 3, 9, 5, " 3月 3日  9時 5分 一部バックアップできませんでした\r\n"},
      {4, 11, 11, 12, 30,
       "[失敗]11月11日 12時30分 ロック中のファイルが１０個以上あります、バックアップできませんでし"
       "た\r\n"},
      {0x800F, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 "
       "UNLHAエラーでバックアップができませんでした\r\nファイルは解凍先に存在"
       "していません。"},
      {0x8012, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 "
       "UNLHAエラーでバックアップができませんでした\r\nディレクトリが作成でき"
       "ません。"},
      {1, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 UNLHAエラーでバックアップができませんでした\r\n不明なエラーです"},
      {0x8008, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 UNLHAエラーでバックアップができませんでした\r\n不明なエラーです"},
      {-1, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 UNLHAエラーでバックアップができませんでした\r\n不明なエラーです"},
      {5, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 ３文字以上のファイル指定がないため、バックアップしませんでした"},
      {6, 3, 3, 9, 5,
       "[失敗] 3月 3日  9時 5分 UNLHA32.DLLが他の処理中のため、バックアップできませんでした"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.code);
    // The clock must be set before WriteResult, which stamps the report with the current time.
    // Each case then replaces the report of the case before it in the same file.
    clock_.Set(2026, c.month, c.day, c.hour, c.minute);
    WriteResult(c.code, 0, 1);
    EXPECT_EQ(Report(), c.stored);
  }
  // The last argument was 1 in every call above, so no box may have appeared.
  EXPECT_TRUE(user_.messages.empty());
}

// The lookup takes the code exactly as given: 0x8005 is 32773 and has a text, while its negative,
// -32773, is unknown. Zero and codes between or just past the known ones are unknown too.
TEST_F(ResultReportTest, ErrorTextTable) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {0x8005, "解凍する為のディスクの空きが足りません。"},
      {0x800C, "格納ファイルのチェックサムが合っていません。"},
      {0x8018, "LZH ファイルを開く事が出来ません。"},
      {0x801C, "コマンド指定が間違っています。"},
      {0x8025, "作業ファイルがオープンできません。"},
      {0x802B, "ファイル名の指定が必要です。"},
      {0x8004, "不明なエラーです"},
      {0x8008, "不明なエラーです"},
      {0x801F, "不明なエラーです"},
      {0x802C, "不明なエラーです"},
      {0, "不明なエラーです"},
      {-32773, "不明なエラーです"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ArchiverErrorText(c.code), c.text) << c.code;
}

// Every code the archiver can return reads as its own text in a report, never as the unknown one.
TEST_F(ResultReportTest, EveryArchiverCodeHasAReportText) {
  // This list is written out by hand, so a code added to the archiver is checked only once it is
  // added here as well.
  const lzh::Result codes[] = {
      lzh::kErrorDiskFullExtract, lzh::kErrorReadOnlyTarget,   lzh::kErrorChecksum,
      lzh::kErrorOpenForExtract,  lzh::kErrorNewerExists,      lzh::kErrorMakeFolder,
      lzh::kErrorWrite,           lzh::kErrorHuffman,          lzh::kErrorHeaderChecksum,
      lzh::kErrorHeaderBroken,    lzh::kErrorArchiveOpen,      lzh::kErrorNoArchiveName,
      lzh::kErrorArchiveRead,     lzh::kErrorNotArchive,       lzh::kErrorCommand,
      lzh::kErrorMemory,          lzh::kErrorWorkFile,         lzh::kErrorCancelled,
      lzh::kErrorPathTooLong,     lzh::kErrorFileNameRequired, lzh::kErrorBusy,
  };
  for (lzh::Result code : codes) {
    EXPECT_STRNE(ArchiverErrorText(code), "不明なエラーです") << code;
    const lzh::ResultEntry* entry = lzh::FindResult(code);
    // A missing entry has to stop the test here, because the next line dereferences it.
    ASSERT_NE(entry, nullptr) << code;
    EXPECT_NE(entry->description, nullptr) << code;
  }
  EXPECT_STREQ(ArchiverErrorText(lzh::kErrorBusy), "UNLHA32.DLLは他の処理中です。");
}

TEST_F(ResultReportTest, APercentSignIsData) {
  // The title goes into both the file name and the text. Were either built by using it as a format
  // string, %s and %d would be taken as conversions.
  CopyText(JobTable[0].Title, "100%s%d");
  WriteResult(0, 0, 1);
  EXPECT_EQ(fs_.Contents("D:\\store\\100%s%d.rst"),
            "100%s%d.LZH は 3月 3日  9時 5分 正常にバックアップを終了しました");
  LockedCount = 1;
  // Locked entries count from 1: with LockedCount at 1, the only entry is LockedList[1]. The
  // report puts the source folder in front of it.
  CopyText(LockedList[1], "50%n.doc");
  WriteResult(3, 0, 1);
  EXPECT_NE(fs_.Contents("D:\\store\\100%s%d.rst").find("C:\\src\\50%n.doc\r\n"),
            std::string::npos);
}

TEST_F(ResultReportTest, QuietZeroShowsTheSameTextQuietOneDoesNot) {
  WriteResult(2, 0, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "[失敗] 3月 3日  9時 5分 バックアップ先が存在しませんでした");
  EXPECT_EQ(user_.messages[0].caption, "Kelvane 実行結果");
  WriteResult(2, 0, 1);
  EXPECT_EQ(user_.messages.size(), 1u);
  // Both calls stored the report; the last argument decides only whether a box is shown.
  EXPECT_EQ(fs_.replaced.size(), 2u);
}

TEST_F(ResultReportTest, AReportThatCannotBeStoredIsStillShown) {
  fs_.FailWritesEndingIn(".rst");
  WriteResult(0, 0, 0);
  EXPECT_EQ(user_.messages.size(), 1u);
  EXPECT_TRUE(fs_.replaced.empty());
  CopyText(JobTable[0].Store, "D:\\missing");
  WriteResult(0, 0, 0);
  EXPECT_EQ(user_.messages.size(), 2u);
}

TEST_F(ResultReportTest, LockedLinesKeepTheAppendRuleAndGoInWhole) {
  // A 259-byte source folder and 259-byte entries: 520-byte lines.
  std::string backup = "C:\\" + std::string(256, 'b');
  CopyText(JobTable[0].Backup, backup.c_str());
  LockedCount = 9;
  // The leading digit makes each entry distinct, so the comparison below shows which lines went in
  // and in what order. One digit and 258 letters make the 259 bytes.
  for (int i = 1; i <= 9; ++i)
    CopyText(LockedList[i], (std::to_string(i) + std::string(258, 'e')).c_str());
  char text[kReportCapacity];
  // The composed text has plain \n line ends, unlike the stored file with its \r\n.
  ComposeResult(3, 0, text, sizeof text);
  std::string report = text;
  std::string head =
      " 3月 3日  9時 5分 一部バックアップできませんでした\n次のファイルは使用中（ロック）でした\n";
  std::string line1 = backup + "\\1" + std::string(258, 'e') + "\n";
  std::string line2 = backup + "\\2" + std::string(258, 'e') + "\n";
  EXPECT_EQ(line1.size(), 520u);
  // The head and line 1 make 600-odd bytes, still below 768: line 2 goes in whole; then no more.
  EXPECT_EQ(report, head + line1 + line2);
  EXPECT_LT(report.size(), static_cast<size_t>(kReportCapacity));
}

TEST_F(ResultReportTest, ShowResultReadsTheStoredReport) {
  // Nothing has been written for the slot yet, so the box says that the job has not run.
  ShowResult(0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "まだ実行していません");
  EXPECT_EQ(user_.messages[0].caption, "Kelvane 実行結果");
  EXPECT_EQ(user_.messages[0].owner, nullptr);

  LockedCount = 2;
  CopyText(LockedList[1], "a.doc");
  CopyText(LockedList[2], "sub\\b.doc");
  WriteResult(3, 0, 1);
  ShowResult(0);
  ASSERT_EQ(user_.messages.size(), 2u);
  // The stored \r\n line ends come back as plain \n.
  EXPECT_EQ(
      user_.messages[1].text,
      " 3月 3日  9時 5分 一部バックアップできませんでした\n次のファイルは使用中（ロック）でした\n"
      "C:\\src\\a.doc\nC:\\src\\sub\\b.doc\n");
}

TEST_F(ResultReportTest, ShowResultTakesPiecesOnlyBelow768Bytes) {
  // Pieces of 254 bytes: the fourth starts at 762 and goes in, the fifth at 1016 does not.
  std::string stored(254 * 6, 'x');
  fs_.AddFile("D:\\store\\Docs.rst", stored);
  ShowResult(0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, std::string(254 * 4, 'x'));

  // A line of 100 bytes and its line end, then a long one: 101 + 254 + ...
  fs_.AddFile("D:\\store\\Docs.rst", std::string(100, 'a') + "\r\n" + std::string(1000, 'b'));
  ShowResult(0);
  // Pieces of the long line start at 101, 355 and 609, all below 768. The next would start at 863,
  // so three pieces, 762 bytes, are shown.
  EXPECT_EQ(user_.messages[1].text, std::string(100, 'a') + "\n" + std::string(762, 'b'));
}

// What cannot be stored is kept for the slot: the user sees that run's result, never nothing.
TEST_F(ResultReportTest, AReportPathPast259BytesIsNeverReadOrWritten) {
  std::string store = "D:\\" + std::string(248, 's');  // Store\Docs.rst: 260 bytes
  // The folder exists, so the length of the report path is the only thing that can stop the write.
  fs_.AddFolder(store);
  CopyText(JobTable[0].Store, store.c_str());
  EXPECT_FALSE(WriteResult(0, 0, 1));
  EXPECT_FALSE(ResultStored);
  EXPECT_TRUE(fs_.replaced.empty());
  ShowResult(0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text,
            std::string("Docs.LZH は 3月 3日  9時 5分 正常にバックアップを終了しました\n") +
                "この結果はファイルに保存できませんでした（パスが259バイトを超えます）");
  // The fake logs a read before it looks for the file, so an empty log means that no read was even
  // tried.
  EXPECT_TRUE(fs_.read.empty());
}

TEST_F(ResultReportTest, TheArchiverMissingReportSaysWhy) {
  // The reason set here becomes the second line of the report.
  SetArchiverUnboundText("理由");
  WriteResult(kResultArchiverMissing, 0, 1);
  EXPECT_EQ(
      Report(),
      "[失敗] 3月 3日  9時 5分 UNLHA32.DLLが使えないため、バックアップできませんでした\r\n理由");
}

}  // namespace
