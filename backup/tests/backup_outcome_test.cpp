// What a backup run leaves the user to read when something goes wrong: values from the settings
// file that cannot make the archive's path, a report that cannot be stored, files the archiver
// left out, and an archive it cannot read.

#include <string>
#include <vector>

#include "backup/result_report.h"
#include "backup/tests/backup_test_support.h"

namespace {

using backup_test::BackupTest;
using backup_test::Records;

constexpr const char* kAt = " 3月 3日  9時 5分";

class BackupOutcomeTest : public BackupTest {
 protected:
  // The text the user sees for slot 0 now, as 実行コメント shows it.
  std::string Shown() {
    user_.messages.clear();
    ShowResult(0);
    return user_.messages.empty() ? std::string() : user_.messages.back().text;
  }
};

std::string Failure(const char* code_text) {
  return std::string("[失敗]") + kAt + " UNLHAエラーでバックアップができませんでした\n" + code_text;
}

struct FieldCase {
  const char* title;
  const char* store;
  bool called;
};

// Every value here may come from a settings file written by hand: those that cannot make a file
// name make no call, and the run still leaves a result that names the field.
TEST_F(BackupOutcomeTest, TitleAndStoreValuesThatCannotMakeAFileAreRefusedWithAResult) {
  const FieldCase cases[] = {
      {"Do\\cs", "D:\\store", false},
      {"Do/cs", "D:\\store", false},
      {"Do:cs", "D:\\store", false},
      {"Do*cs", "D:\\store", false},
      {"Do?cs", "D:\\store", false},
      {"Do\"cs", "D:\\store", false},
      {"Do<cs", "D:\\store", false},
      {"Do>cs", "D:\\store", false},
      {"Do|cs", "D:\\store", false},
      {"Do\x01"
       "cs",
       "D:\\store", false},
      {"Docs.", "D:\\store", false},
      {"Docs ", "D:\\store", false},
      {"CON", "D:\\store", false},
      {"nul", "D:\\store", false},
      {"Com1", "D:\\store", false},
      {"LPT9", "D:\\store", false},
      {"aux.old", "D:\\store", false},
      // The dialog's rule, the same here: spaces before the dot of a device name, half a character.
      {"CON .x", "D:\\store", false},
      {"Docs\x95", "D:\\store", false},
      {"", "D:\\store", false},
      {"D:\\st|re", "D:\\store", false},
      {"Docs", "D:\\st|re", false},
      {"Docs", "D:\\st<re", false},
      {"Docs", "D:\\st>re", false},
      {"Docs", "D:\\a:b", false},
      // Trail bytes that look like \ or | are halves of characters (表 0x95 0x5C, ポ 0x83 0x7C).
      {"表", "D:\\store", true},
      {"ポ", "D:\\store", true},
      {"COM0", "D:\\store", true},
      {"CONSOLE", "D:\\store", true},
      {"Docs.v2", "D:\\store", true},
      {"Docs", "D:\\store", true},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.store);
    archiver_.calls.clear();
    Job();
    CopyText(JobTable[0].Title, c.title);
    CopyText(JobTable[0].Store, c.store);
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(archiver_.calls.size(), c.called ? 1u : 0u);
    std::string shown = Shown();
    if (c.called) {
      EXPECT_EQ(ResultCode, kResultDone);
      continue;
    }
    EXPECT_EQ(ResultCode, kResultBadCommand);
    EXPECT_EQ(shown.substr(0, Failure("コマンド指定が間違っています。").size()),
              Failure("コマンド指定が間違っています。"));
  }
  // The line under the code's text names the field and its value.
  Job();
  CopyText(JobTable[0].Title, "Do|cs");
  RunBackup(nullptr, 0, 1);
  EXPECT_NE(Shown().find("タイトル「Do|cs」はファイル名にできません"), std::string::npos);
  CopyText(JobTable[0].Title, "Docs");
  CopyText(JobTable[0].Store, "D:\\st|re");
  RunBackup(nullptr, 0, 1);
  EXPECT_NE(Shown().find("保存先「D:\\st|re」はフォルダ名にできません"), std::string::npos);
  // A control character is shown as "?", so that the line stays one line.
  CopyText(JobTable[0].Store, "D:\\store");
  CopyText(JobTable[0].Title, "Do\ncs");
  RunBackup(nullptr, 0, 1);
  EXPECT_NE(Shown().find("タイトル「Do?cs」はファイル名にできません"), std::string::npos);
}

// Store + "\" + Title + ".lzh" of 258 and 259 bytes is written; 260 is refused before any call
// with a result that says why, kept in memory since the report's path is as long.
TEST_F(BackupOutcomeTest, PathLengthsAroundTheLimitThroughTheRun) {
  for (size_t length : {258u, 259u, 260u}) {
    SCOPED_TRACE(length);
    archiver_.calls.clear();
    std::string store = "D:\\store";
    Job();
    std::string title(length - store.size() - 1 - 4, 't');
    CopyText(JobTable[0].Title, title.c_str());
    RunBackup(nullptr, 0, 1);
    std::string shown = Shown();
    if (length <= 259) {
      EXPECT_EQ(archiver_.calls.size(), 1u);
      EXPECT_TRUE(ResultStored);
      EXPECT_EQ(fs_.Contents(store + "\\" + title + ".rst"), shown);
      continue;
    }
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_FALSE(ResultStored);
    EXPECT_EQ(ResultCode, kResultPathTooLong);
    EXPECT_EQ(shown, Failure("ディレクトリのパスが長すぎます。\n") + "保存するファイル " + store +
                         "\\" + title +
                         ".lzh が259バイトを超えます\n"
                         "この結果はファイルに保存できませんでした（パスが259バイトを超えます）");
  }
  // 129 × 表 (258 bytes) as Title: too long with any Store, and still a result to read.
  std::string title;
  for (int i = 0; i < 129; ++i)
    title += "表";
  Job();
  CopyText(JobTable[0].Title, title.c_str());
  ASSERT_EQ(std::string(JobTable[0].Title), title);
  user_.messages.clear();
  RunBackup(nullptr, 0, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, Shown());
  EXPECT_EQ(ResultCode, kResultPathTooLong);
}

// A report that cannot be written leaves that run's result in memory: 実行コメント shows it, not
// the older file, until a later run's report is stored again.
TEST_F(BackupOutcomeTest, AReportThatCannotBeStoredIsShownFromMemory) {
  fs_.AddFile("D:\\store\\Docs.rst", "[old] 一部バックアップできませんでした");
  fs_.FailWritesEndingIn(".rst");
  Job();
  archiver_.results = {0x8018};
  archiver_.outputs = {"D:\\store\\Docs.lzh: 保存先のフォルダに書き込めません\n"};
  RunBackup(nullptr, 0, 1);
  EXPECT_FALSE(ResultStored);
  EXPECT_EQ(Shown(), Failure("LZH ファイルを開く事が出来ません。\n") +
                         "D:\\store\\Docs.lzh: 保存先のフォルダに書き込めません\n"
                         "この結果は D:\\store\\Docs.rst に保存できませんでした");
  EXPECT_EQ(Report(), "[old] 一部バックアップできませんでした");
  // A run now shows its own result at once, also when it cannot be stored.
  user_.messages.clear();
  RunBackup(nullptr, 0, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text.substr(0, 24), ("Docs.LZH は" + std::string(kAt)).substr(0, 24));
  EXPECT_NE(user_.messages[0].text.find("この結果は D:\\store\\Docs.rst に保存できませんでした"),
            std::string::npos);
  // Stored again: the file is what is shown.
  fakes::FakeFileSystem fresh;
  fresh.AddDrive("D:");
  fresh.AddFolder("C:\\src");
  fresh.AddFolder("D:\\store");
  fakes::ScopedFileSystem scoped(&fresh);
  RunBackup(nullptr, 0, 1);
  EXPECT_TRUE(ResultStored);
  EXPECT_EQ(Shown(), std::string("Docs.LZH は") + kAt + " 正常にバックアップを終了しました");
}

struct LeftOutCase {
  std::vector<int32_t> results;
  bool archive_after;
  int32_t code;
};

// 0x8025 is the archiver's "files were left out": with the archive there afterwards the run is
// done with files left out (3), and the archiver's lines name them; without one it failed. What a
// call that worked says (how much it stored) is not the report's business.
TEST_F(BackupOutcomeTest, FilesTheArchiverLeftOutMakeCodeThreeWhileTheArchiveIsThere) {
  const LeftOutCase cases[] = {
      {{0x8025}, true, 3},
      {{0x8025}, false, 0x8025},
      {{0x8025, 0}, true, 3},
      {{0, 0x8025}, true, 3},
      {{0x802B, 0x8025}, true, 3},
      {{0x8025, 0x8018}, true, 0x8018},
      {{0x8018, 0x8025}, true, 0x8018},
      {{0, 0}, true, 0},
  };
  for (const LeftOutCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.results));
    archiver_.calls.clear();
    archiver_.results.assign(c.results.begin(), c.results.end());
    // Every call says the same; only a call that did not simply succeed is heard.
    archiver_.outputs.assign(
        c.results.size(), "C:\\src\\sub\\a.txt: 読み込み中に変更されたため、格納しませんでした\n");
    fs_.Remove("D:\\store\\Docs.lzh");
    if (c.archive_after)
      fs_.AddFile("D:\\store\\Docs.lzh");
    Records().clear();
    Job(c.results.size() == 1 ? "*.txt" : "*.txt *.doc");
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(ResultCode, c.code);
    EXPECT_EQ(Records().size(), 1u);
    if (c.code == 3) {
      EXPECT_EQ(Report(),
                std::string(kAt) +
                    " 一部バックアップできませんでした\r\n"
                    "C:\\src\\sub\\a.txt: 読み込み中に変更されたため、格納しませんでした\r\n");
    }
  }
}

// The archiver's lines go in whole while the report has room; then one line says the rest is
// left out.
TEST_F(BackupOutcomeTest, MessageLinesBeyondTheReportsRoomAreSaidToBeLeftOut) {
  std::string output;
  for (int i = 0; i < 20; ++i)
    output +=
        "C:\\src\\" + std::string(60, static_cast<char>('a' + i)) + ".txt: 格納しませんでした\n";
  archiver_.results = {0x8025};
  archiver_.outputs = {output};
  fs_.AddFile("D:\\store\\Docs.lzh");
  Job();
  RunBackup(nullptr, 0, 1);
  std::string report = Report();
  EXPECT_LE(report.size(), static_cast<size_t>(kReportAppendLimit) + 100);
  EXPECT_NE(report.find(std::string(60, 'a')), std::string::npos);
  EXPECT_EQ(report.find(std::string(60, 't')), std::string::npos);
  const std::string note = "（これ以降のメッセージは省略しました）\r\n";
  EXPECT_EQ(report.substr(report.size() - note.size()), note);
}

// An archive the archiver cannot read is given a name of its own beside it, kept as it is, and
// the same call made again makes a new one; an earlier kept copy is never replaced.
TEST_F(BackupOutcomeTest, ADamagedArchiveIsKeptAsideAndANewOneMade) {
  for (int32_t damaged : {0x8016, 0x8017, 0x801A, 0x801B}) {
    SCOPED_TRACE(damaged);
    fs_.Remove("D:\\store");
    fs_.AddFolder("D:\\store");
    fs_.AddFile("D:\\store\\Docs.lzh", "damaged bytes");
    archiver_.calls.clear();
    archiver_.results = {damaged, 0};
    Job();
    RunBackup(nullptr, 0, 1);
    ASSERT_EQ(archiver_.calls.size(), 2u);
    EXPECT_EQ(archiver_.calls[0].command_line, archiver_.calls[1].command_line);
    EXPECT_EQ(fs_.Contents("D:\\store\\Docs（破損）.lzh"), "damaged bytes");
    EXPECT_EQ(ResultCode, kResultDone);
    EXPECT_EQ(Report(),
              std::string("Docs.LZH は") + kAt +
                  " 正常にバックアップを終了しました\r\n"
                  "書庫 D:\\store\\Docs.lzh は壊れていて読めないため、D:\\store\\Docs（破損）"
                  ".lzh の名前でそのまま残し、新しい書庫を作りました\r\n");
  }
  // Two kept already: the third gets the next number, the others stay as they were.
  fs_.AddFile("D:\\store\\Docs.lzh", "third");
  fs_.AddFile("D:\\store\\Docs（破損2）.lzh", "second");
  archiver_.results = {0x8017, 0};
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(fs_.Contents("D:\\store\\Docs（破損）.lzh"), "damaged bytes");
  EXPECT_EQ(fs_.Contents("D:\\store\\Docs（破損2）.lzh"), "second");
  EXPECT_EQ(fs_.Contents("D:\\store\\Docs（破損3）.lzh"), "third");
  // Only once a run, and never without an archive there: a second damaged answer is the result.
  archiver_.calls.clear();
  fs_.AddFile("D:\\store\\Docs.lzh", "fourth");
  archiver_.results = {0x8017, 0x8017};
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 2u);
  EXPECT_EQ(ResultCode, 0x8017);
  archiver_.calls.clear();
  fs_.Remove("D:\\store\\Docs.lzh");
  archiver_.results = {0x801B};
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(ResultCode, 0x801B);
}

// An archive that cannot be renamed (held by another program) stays where it is, and the report
// says so under the archiver's code.
TEST_F(BackupOutcomeTest, ADamagedArchiveThatCannotBeRenamedIsLeftAndSaidSo) {
  fs_.AddFile("D:\\store\\Docs.lzh", "damaged");
  fs_.Lock("D:\\store\\Docs.lzh");
  archiver_.results = {0x8017};
  Job();
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(Report(),
            std::string("[失敗]") + kAt +
                " UNLHAエラーでバックアップができませんでした\r\n"
                "LZH ファイルのヘッダが壊れています。\r\n"
                "書庫 D:\\store\\Docs.lzh は壊れていて読めません。別の名前で残せなかったた"
                "め、そのままにしてあります\r\n");
  EXPECT_EQ(fs_.Contents("D:\\store\\Docs.lzh"), "damaged");
}

}  // namespace
