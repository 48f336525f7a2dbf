// The backup run against the fakes: checks, patterns, locked files, the calls and what is left.

#include <string>
#include <vector>

#include "backup/archiver_binding.h"
#include "backup/command_lines.h"
#include "backup/result_report.h"
#include "backup/tests/backup_test_support.h"

namespace {

using backup_test::BackupTest;
using backup_test::Records;
using Strings = std::vector<std::string>;

// The expected reports are compared literally with this time text. Month, day, hour and minute are
// padded with a space to two places, and one more space stands between date and hour.
constexpr const char* kAt = " 3月 3日  9時 5分";

// Builds the whole command line expected for slot 0 with its usual Title, Store and Backup. The
// source folder C:\src appears with a backslash added, and exclusion must bring its own leading
// space, since it is joined directly to the pattern.
std::string Line(const char* verb, const char* pattern, const std::string& exclusion = "") {
  return std::string(verb) + " -d1r1 \"D:\\store\\Docs.lzh\" \"C:\\src\\\" " + pattern + exclusion;
}

// Stop values 1 and 2 both hold the job, with or without quiet. The checks stand after the loops
// and nothing is cleared between runs, so one call, stored file, message, record or folder listing
// from any of the four runs fails the test.
TEST_F(BackupTest, HeldJobDoesNothingWhoeverCalls) {
  for (int32_t stop : {1, 2}) {
    for (int32_t quiet : {0, 1}) {
      Job().Stop = stop;
      RunBackup(nullptr, 0, quiet);
    }
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(fs_.replaced.empty());
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(fs_.listed.empty());
}

// The second path exists but is a file, so existence alone is not enough for a source: it must be
// a folder. The report still goes to the store folder, while no archiver call is made and no
// record is left.
TEST_F(BackupTest, MissingSourceFolderReportsCodeTwoOnly) {
  for (const char* backup : {"C:\\missing", "C:\\file.txt"}) {
    fs_.AddFile("C:\\file.txt");
    Job();
    CopyText(JobTable[0].Backup, backup);
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(Report(), std::string("[失敗]") + kAt + " バックアップ先が存在しませんでした");
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(BackupTest, MainSequenceOneCallPerPatternThenReportAndRecord) {
  fs_.AddFile("C:\\src\\a.doc");
  Job("*.doc *.xls", 0);
  // An arbitrary non-null value; the test only checks that it reaches the archiver call unchanged.
  WindowHandle owner = reinterpret_cast<WindowHandle>(0x1234);
  RunBackup(owner, 0, 1);
  EXPECT_EQ(Lines(), (Strings{Line("a", "*.doc"), Line("a", "*.xls")}));
  ASSERT_EQ(archiver_.calls.size(), 2u);
  EXPECT_EQ(archiver_.calls[0].owner, owner);
  EXPECT_EQ(archiver_.calls[0].output_size, 4096u);
  EXPECT_EQ(Report(), std::string("Docs.LZH は") + kAt + " 正常にバックアップを終了しました");
  // One record for the run, although two calls were made.
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].first, "D:\\store\\Docs.kvl");
  EXPECT_EQ(Records()[0].second, 0);
  EXPECT_TRUE(user_.messages.empty());
  // The source folder is scanned once for each pattern, so two patterns list the same folder
  // twice.
  EXPECT_EQ(fs_.listed, (Strings{"C:\\src\\*", "C:\\src\\*"}));
}

// Only 1 selects "u"; 0, 2 and -1 all give "a", so a stray value in the slot falls back to the
// same verb as 0.
TEST_F(BackupTest, UpdateChoosesTheVerbAndOtherValuesActAsZero) {
  struct Case {
    int32_t update;
    const char* verb;
  } cases[] = {{0, "a"}, {1, "u"}, {2, "a"}, {-1, "a"}};
  for (const Case& c : cases) {
    archiver_.calls.clear();
    Job("*.*", c.update);
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(Lines(), (Strings{Line(c.verb, "*.*")})) << c.update;
  }
}

// normalised is the WildName expected in the slot after the run; patterns are the pieces expected
// to reach the archiver, one call each, in this order.
struct SplitCase {
  const char* wild_name;
  const char* normalised;
  Strings patterns;
};

// Leading spaces are dropped first, and what is left is replaced by *.* if it is shorter than
// three characters: "  ab" becomes "ab", then "*.*". The text is then split at runs of spaces,
// pieces under three characters are skipped, and at most ten patterns are used. In the last case
// 11.k and 12.l make no call, though they stay in WildName.
TEST_F(BackupTest, WildNameIsNormalisedAndSplit) {
  const SplitCase cases[] = {
      {"   *.doc", "*.doc", {"*.doc"}},
      {"", "*.*", {"*.*"}},
      {"a", "*.*", {"*.*"}},
      {"  ab", "*.*", {"*.*"}},
      {"*.doc *.xls", "*.doc *.xls", {"*.doc", "*.xls"}},
      {"*.doc    *.xls", "*.doc    *.xls", {"*.doc", "*.xls"}},
      {"*.doc ab *.txt", "*.doc ab *.txt", {"*.doc", "*.txt"}},
      {"*.doc *.txt ab", "*.doc *.txt ab", {"*.doc", "*.txt"}},
      {"*.doc ab", "*.doc ab", {"*.doc"}},
      {"*.doc ", "*.doc ", {"*.doc"}},
      {"report-2026-*.document", "report-2026-*.document", {"report-2026-*.document"}},
      {"sub\\*.txt *.c", "sub\\*.txt *.c", {"sub\\*.txt", "*.c"}},
      {"*.c", "*.c", {"*.c"}},  // three characters: a pattern of its own
      {"1.a 2.b 3.c 4.d 5.e 6.f 7.g 8.h 9.i 10.j 11.k 12.l",
       "1.a 2.b 3.c 4.d 5.e 6.f 7.g 8.h 9.i 10.j 11.k 12.l",
       {"1.a", "2.b", "3.c", "4.d", "5.e", "6.f", "7.g", "8.h", "9.i", "10.j"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.wild_name);
    archiver_.calls.clear();
    fs_.listed.clear();
    Job(c.wild_name);
    RunBackup(nullptr, 0, 1);
    // Normalising writes back into the slot itself, but skipped pieces such as "ab" in "*.doc ab"
    // are not removed from it.
    EXPECT_STREQ(JobTable[0].WildName, c.normalised);
    Strings lines, listed;
    for (const std::string& pattern : c.patterns)
      lines.push_back(Line("a", pattern.c_str()));
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(fs_.listed.size(), c.patterns.size());
  }
}

// These texts are three characters or longer as a whole, so they are not replaced by *.*, yet no
// single piece reaches three. " ab c" becomes "ab c", four characters, and splits into "ab" and
// "c". The run then has nothing to ask for and reports a failure.
TEST_F(BackupTest, NoPatternAtAllIsAFailureWithoutACall) {
  for (const char* wild_name : {"ab cd", "ab  cd ef", " ab c"}) {
    Job(wild_name);
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(Report(), std::string("[失敗]") + kAt +
                            " ３文字以上のファイル指定がないため、バックアップしませんでした")
        << wild_name;
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(Records().empty());
}

// code only selects which report text is expected below; calls and records are the counts that one
// run must leave.
struct LockCase {
  int locked;
  int32_t code;
  size_t calls;
  size_t records;
};

// Nine locked files is the most a run accepts: they are excluded on the command line and listed in
// the report. From ten on, the run stops before the archiver is called and leaves no record, only
// the failure report.
TEST_F(BackupTest, LockedFilesDecideTheRun) {
  const LockCase cases[] = {{0, 0, 1, 1}, {1, 3, 1, 1}, {9, 3, 1, 1}, {10, 4, 0, 0}, {12, 4, 0, 0}};
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.locked);
    // The source folder is made anew so that each case has only its own files and locks.
    fs_.Remove("C:\\src");
    fs_.AddFolder("C:\\src");
    archiver_.calls.clear();
    Records().clear();
    std::string exclusion;
    for (int i = 0; i < c.locked; ++i) {
      // Starting at 10 keeps the numbers at two digits (f10 to f21), so name order and creation
      // order agree and the expected exclusions do not depend on which of them the listing
      // follows.
      std::string name = "f" + std::to_string(10 + i) + ".doc";
      fs_.AddFile("C:\\src\\" + name);
      fs_.Lock("C:\\src\\" + name);
      // The quotes enclose the switch together with its path, and each piece starts with the space
      // that separates it from what comes before.
      exclusion += " \"-jxC:\\src\\" + name + "\"";
    }
    // A file that can be read must not show up among the exclusions or in the report's list.
    fs_.AddFile("C:\\src\\free.doc");
    Job("*.doc");
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(archiver_.calls.size(), c.calls);
    EXPECT_EQ(Records().size(), c.records);
    if (c.calls == 1) {
      EXPECT_EQ(Lines()[0], Line("a", "*.doc", exclusion));
    }
    std::string report = Report();
    if (c.code == 0) {
      EXPECT_EQ(report, std::string("Docs.LZH は") + kAt + " 正常にバックアップを終了しました");
    }
    if (c.code == 3) {
      std::string expected = std::string(kAt) +
                             " 一部バックアップできませんでした\r\n次のファイルは使用中（ロック）"
                             "でした\r\n";
      for (int i = 0; i < c.locked; ++i)
        expected += "C:\\src\\f" + std::to_string(10 + i) + ".doc\r\n";
      EXPECT_EQ(report, expected);
    }
    if (c.code == 4) {
      EXPECT_EQ(report, std::string("[失敗]") + kAt +
                            " ロック中のファイルが１０個以上あります、バックアップできませんでし"
                            "た\r\n");
    }
  }
}

// results holds the archiver's answers in call order; locked puts one locked file in the source;
// code is the outcome whose report is expected.
struct ResultCase {
  std::vector<int32_t> results;
  bool locked;
  int32_t code;
};

// The first real failure gives the code, and 3 for locked files applies only when no call failed.
// 0x802B is passed over while another call gives an answer of its own: {0x802B, 0} ends as 0 and
// {0x802B, 0x8025} as 0x8025, but two of them make the run fail with 0x802B. No archive is put in
// the store here, so 0x8025 remains a failure.
TEST_F(BackupTest, FirstFailingCallDecidesTheResult) {
  const ResultCase cases[] = {
      {{0, 0}, false, 0},
      {{0, 0}, true, 3},
      {{0x8025, 0}, false, 0x8025},
      {{0x8025, 0}, true, 0x8025},
      {{0, 0x8018}, false, 0x8018},
      {{0x8018, 0x8025}, false, 0x8018},
      // A pattern that matched no file is no failure while another one made the archive.
      {{0x802B, 0}, false, 0},
      {{0, 0x802B}, true, 3},
      {{0x802B, 0x802B}, false, 0x802B},
      {{0x802B, 0x8025}, false, 0x8025},
  };
  for (const ResultCase& c : cases) {
    archiver_.calls.clear();
    archiver_.results.assign(c.results.begin(), c.results.end());
    Records().clear();
    fs_.Remove("C:\\src");
    fs_.AddFile("C:\\src\\a.doc");
    if (c.locked)
      fs_.Lock("C:\\src\\a.doc");
    Job("*.doc *.txt");
    RunBackup(nullptr, 0, 1);
    // A failing first call does not end the run: the second pattern is still tried, and the record
    // is left whatever the outcome.
    EXPECT_EQ(archiver_.calls.size(), 2u);
    EXPECT_EQ(Records().size(), 1u);
    std::string report = Report();
    if (c.code == 0x8025) {
      EXPECT_EQ(report, std::string("[失敗]") + kAt +
                            " UNLHAエラーでバックアップができませんでした\r\n作業ファイルがオープン"
                            "できません。");
    }
    if (c.code == 0x802B) {
      EXPECT_EQ(report, std::string("[失敗]") + kAt +
                            " UNLHAエラーでバックアップができませんでした\r\nファイル名の指定が必要"
                            "です。");
    }
    if (c.code == 0x8018) {
      EXPECT_EQ(report, std::string("[失敗]") + kAt +
                            " UNLHAエラーでバックアップができませんでした\r\nLZH ファイルを開く事が"
                            "出来ません。");
    }
    if (c.code == 3) {
      // Comparing the head is enough to tell this report from those that begin with [失敗] or
      // Docs.LZH は; the full text with its file list is checked in LockedFilesDecideTheRun.
      EXPECT_EQ(report.substr(0, 14), std::string(kAt).substr(0, 14));
    }
    if (c.code == 0) {
      EXPECT_EQ(report, std::string("Docs.LZH は") + kAt + " 正常にバックアップを終了しました");
    }
  }
}

TEST_F(BackupTest, ExclusionPiecesGoInWholeWithTheLongestPaths) {
  // Nine locked files whose paths below a 200-byte source folder take the full 259 bytes.
  std::string backup = "C:\\" + std::string(196, 'b');
  fs_.AddFolder(backup);
  std::string exclusion;
  for (int i = 0; i < 9; ++i) {
    // The 6 stands for the separator, the digit and ".doc". With backup at 199 bytes the filler is
    // 54, the name 59, and the path 199 + 1 + 59 = 259.
    std::string name = std::to_string(i) + std::string(259 - backup.size() - 6, 'n') + ".doc";
    std::string path = backup + "\\" + name;
    ASSERT_EQ(path.size(), 259u);
    fs_.AddFile(path);
    fs_.Lock(path);
    exclusion += " \"-jx" + path + "\"";
  }
  Job("*.doc");
  CopyText(JobTable[0].Backup, backup.c_str());
  RunBackup(nullptr, 0, 1);
  ASSERT_EQ(archiver_.calls.size(), 1u);
  // Comparing the entire line shows that no exclusion was shortened or dropped. Each piece takes 5
  // + 259 + 1 = 265 bytes, so the nine alone make 2385.
  EXPECT_EQ(archiver_.calls[0].command_line,
            "a -d1r1 \"D:\\store\\Docs.lzh\" \"" + backup + "\\\" *.doc" + exclusion);
  EXPECT_GT(archiver_.calls[0].command_line.size(), 2400u);
}

// Calls the two builders directly with every field at its longest, without a run or a scan, so the
// lock list has to be filled by hand.
TEST_F(BackupTest, TheLongestLineFitsItsBuffer) {
  std::string field(259, 'x');
  std::string pattern(127, 'p');
  // LockedCount is shared with the backup code, so it is put back to 0 at the end of the test. The
  // list's entries start at index 1.
  LockedCount = 9;
  for (int i = 1; i <= 9; ++i)
    CopyText(LockedList[i], field.c_str());
  static char exclusion[kExclusionCapacity];
  ASSERT_TRUE(BuildExclusionText(field.c_str(), exclusion, sizeof exclusion));
  // Per entry: 5 for the space, quote and -jx, 259 for the source folder, 1 for the separator, 259
  // for the listed name and 1 for the closing quote. That is 525 bytes, or 4725 for nine.
  EXPECT_EQ(std::string(exclusion).size(), 9u * (5 + 259 + 1 + 259 + 1));
  static char line[kCommandLineCapacity];
  EXPECT_TRUE(FormatBackupLine(1, field.c_str(), field.c_str(), field.c_str(), pattern.c_str(),
                               exclusion, line, sizeof line));
  char small[600];
  // The exclusions alone are far longer than 600 bytes. A line that does not fit is refused and
  // the buffer left empty, so a caller cannot pass on a cut command that lacks some of its
  // exclusions.
  EXPECT_FALSE(FormatBackupLine(1, field.c_str(), field.c_str(), field.c_str(), pattern.c_str(),
                                exclusion, small, sizeof small));
  EXPECT_STREQ(small, "");
  LockedCount = 0;
}

// A quote, wildcard or control character in a field would change how the command line is read.
// WildName may hold * and ? but no quote or control character, and one bad piece refuses the whole
// run even when another piece is a good pattern.
TEST_F(BackupTest, FieldsThatWouldBreakTheLineAreRefusedBeforeAnyCall) {
  struct Case {
    const char* title;
    const char* store;
    const char* backup;
    const char* wild_name;
  } cases[] = {
      {"Do\"cs", "D:\\store", "C:\\src", "*.*"}, {"Do*cs", "D:\\store", "C:\\src", "*.*"},
      {"Do?cs", "D:\\store", "C:\\src", "*.*"},  {"Do\tcs", "D:\\store", "C:\\src", "*.*"},
      {"Docs", "D:\\st\"ore", "C:\\src", "*.*"}, {"Docs", "D:\\st*re", "C:\\src", "*.*"},
      {"Docs", "D:\\store", "C:\\s\"rc", "*.*"}, {"Docs", "D:\\store", "C:\\src", "*.doc \"xy"},
      {"Docs", "D:\\store", "C:\\src", "*.*\n"}, {"Docs", "D:\\store", "C:\\src", "a\"b *.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Both folders are created under their odd names, so that the refusal comes from the
    // characters and not from a missing source, which has a report of its own.
    fs_.AddFolder(c.store);
    fs_.AddFolder(c.backup);
    Job(c.wild_name);
    CopyText(JobTable[0].Title, c.title);
    CopyText(JobTable[0].Store, c.store);
    CopyText(JobTable[0].Backup, c.backup);
    user_.messages.clear();
    RunBackup(nullptr, 0, 0);
    ASSERT_EQ(user_.messages.size(), 1u);
    // A Title or Store that cannot make a file is named on a line of its own below.
    const std::string text = std::string("[失敗]") + kAt +
                             " UNLHAエラーでバックアップができませんでした\n"
                             "コマンド指定が間違っています。";
    EXPECT_EQ(user_.messages[0].text.substr(0, text.size()), text);
    // Bad Title and Store values add a line below the code's text; a bad Backup or WildName gets
    // the code's text alone.
    bool names_a_field = std::string(c.title) != "Docs" || std::string(c.store) != "D:\\store";
    EXPECT_EQ(user_.messages[0].text.size() > text.size(), names_a_field);
  }
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(Records().empty());
}

// A busy archiver ends the run at once with a report instead of a wait or a retry.
TEST_F(BackupTest, ABusyArchiverIsNeverWaitedFor) {
  archiver_.busy = 1;
  Job("*.doc *.txt");
  RunBackup(nullptr, 0, 1);
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(Report(), std::string("[失敗]") + kAt +
                          " UNLHA32.DLLが他の処理中のため、バックアップできませんでした");

  // Busy again before the second call: that call is not made, the first one's record stays.
  archiver_.busy = 0;
  // The busy test is answered from this list in order: the two zeros let the first call through
  // and the 1 stops the second. The run counts as failed although *.doc was already handed over.
  archiver_.busy_script = {0, 0, 1};
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_EQ(Report(), std::string("[失敗]") + kAt +
                          " UNLHA32.DLLが他の処理中のため、バックアップできませんでした");
}

TEST_F(BackupTest, OnlyABusyReadingOfExactlyOneHoldsACallBack) {
  // The busy test reads for 1; any other value lets every call go ahead.
  for (int32_t busy : {2, -1, 0x10000}) {
    SCOPED_TRACE(busy);
    archiver_.calls.clear();
    Records().clear();
    archiver_.busy = busy;
    Job("*.doc *.txt");
    RunBackup(nullptr, 0, 1);
    EXPECT_EQ(archiver_.calls.size(), 2u);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(Report(), "Docs.LZH は" + std::string(kAt) + " 正常にバックアップを終了しました");
  }
}

// The lock list is shared by all runs. If the inner run scanned its source before noticing that
// the archiver is at work, it would overwrite the list the outer run still needs for its report.
TEST_F(BackupTest, ARunStartedInsideTheArchiverMakesNoCallAndLeavesTheLockedListAlone) {
  fs_.AddFile("C:\\src\\a.doc");
  fs_.Lock("C:\\src\\a.doc");
  Job("*.doc");
  JobSlot& other = JobTable[1];
  CopyText(other.Title, "Other");
  CopyText(other.Backup, "C:\\src");
  CopyText(other.Store, "D:\\store");
  CopyText(other.WildName, "*.*");
  // Runs slot 1 from within slot 0's archiver call, as can happen when the library lets other work
  // proceed during a call.
  archiver_.while_working = [](const fakes::ArchiverCall&) { RunBackup(nullptr, 1, 1); };
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(
      fs_.Contents("D:\\store\\Other.rst"),
      std::string("[失敗]") + kAt + " UNLHA32.DLLが他の処理中のため、バックアップできませんでした");
  // The outer run still names a.doc after the inner one has returned, which shows its list was
  // left intact.
  EXPECT_EQ(Report(), std::string(kAt) +
                          " 一部バックアップできませんでした\r\n次のファイルは使用中（ロック）でし"
                          "た\r\nC:\\src\\a.doc\r\n");
}

// With quiet 0 the reason goes to a message box and no report is stored; with quiet 1 it goes to
// the report and no box appears. The reason set through SetArchiverUnboundText forms the second
// line in both.
TEST_F(BackupTest, WithoutTheArchiverLibraryTheUserIsTold) {
  archiver_.bound = false;
  SetArchiverUnboundText("UNLHA32.DLLが見つかりません。");
  Job();
  RunBackup(nullptr, 0, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
  EXPECT_EQ(user_.messages[0].text,
            "UNLHA32.DLLが使えないため、バックアップできません。\nUNLHA32.DLLが見つかりません。");
  EXPECT_TRUE(fs_.replaced.empty());

  RunBackup(nullptr, 0, 1);
  // Still the one message from the first run: the quiet run added none.
  EXPECT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(Report(), std::string("[失敗]") + kAt +
                          " UNLHA32.DLLが使えないため、バックアップできませんでした\r\n"
                          "UNLHA32.DLLが見つかりません。");
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(Records().empty());
  // The missing library is noticed before the source is scanned.
  EXPECT_TRUE(fs_.listed.empty());
}

TEST_F(BackupTest, PathsThatWouldPass259BytesAreNeverCut) {
  // Store + "\" + Title + ".lzh" is 260 bytes: no call, and the report cannot be stored either.
  std::string store = "D:\\" + std::string(248, 's');
  // The folder exists, so the length is the only thing that can stop this run.
  fs_.AddFolder(store);
  Job();
  CopyText(JobTable[0].Store, store.c_str());
  ASSERT_EQ(store.size() + 1 + 4 + 4, 260u);
  RunBackup(nullptr, 0, 0);
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(fs_.replaced.empty());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text,
            std::string("[失敗]") + kAt +
                " UNLHAエラーでバックアップができませんでした\n"
                "ディレクトリのパスが長すぎます。\n"
                "保存するファイル " +
                store +
                "\\Docs.lzh が259バイトを超えます\n"
                "この結果はファイルに保存できませんでした（パスが259バイトを超えます）");

  // One byte shorter fits: 259 bytes for each of the three files.
  JobTable[0].Store[store.size() - 1] = 0;
  // The shortened name is a different folder, so it has to be created as well. Its 250 bytes plus
  // separator, "Docs" and a four-byte extension give 259.
  fs_.AddFolder(JobTable[0].Store);
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(archiver_.calls.size(), 1u);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].first.size(), 259u);
  // The first run stored nothing, so both of these come from the second.
  EXPECT_EQ(fs_.replaced.size(), 2u);  // the report and the job record
}

TEST_F(BackupTest, TheReportIsStoredBeforeItIsShown) {
  fs_.AddFile("D:\\store\\Docs.rst", "old report");
  Job();
  std::string stored_while_open;
  // Reads the stored report while the message is being shown. Had the run shown it first and
  // stored it afterwards, this would pick up "old report".
  user_.on_message = [&] { stored_while_open = Report(); };
  RunBackup(nullptr, 0, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].caption, "Kelvane 実行結果");
  EXPECT_EQ(user_.messages[0].owner, nullptr);
  EXPECT_EQ(user_.messages[0].buttons, platform::kButtonsOk);
  EXPECT_EQ(stored_while_open,
            std::string("Docs.LZH は") + kAt + " 正常にバックアップを終了しました");
}

TEST_F(BackupTest, DriveRootSourceGivesAQuotedRootAndWholeExclusions) {
  fs_.AddDrive("E:");
  fs_.AddFile("E:\\a.doc");
  fs_.Lock("E:\\a.doc");
  fs_.AddFile("E:\\sub\\b.doc");
  fs_.Lock("E:\\sub\\b.doc");
  // This folder's own name matches *.doc. It must still be entered as a folder, and only the
  // locked file inside it excluded.
  fs_.AddFolder("E:\\sub.doc");
  fs_.AddFile("E:\\sub.doc\\c.doc");
  fs_.Lock("E:\\sub.doc\\c.doc");
  Job("*.doc");
  CopyText(JobTable[0].Backup, "E:\\");
  RunBackup(nullptr, 0, 1);
  EXPECT_EQ(Lines(), (Strings{"a -d1r1 \"D:\\store\\Docs.lzh\" \"E:\\\\\" *.doc \"-jxE:\\\\a.doc\" "
                              "\"-jxE:\\\\sub\\b.doc\" \"-jxE:\\\\sub.doc\\c.doc\""}));
}

}  // namespace
