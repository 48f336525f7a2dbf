// Folder creation, the Store check of the dialog, and restore, against the fakes.

#include <string>
#include <vector>

#include "backup/archiver_binding.h"
#include "backup/restore.h"
#include "backup/result_report.h"
#include "backup/tests/backup_test_support.h"

namespace {

using backup_test::BackupTest;
using Strings = std::vector<std::string>;

// Checks folder creation, the Store check and restore against fakes that log each attempt,
// archiver call and message. CreateFolderPath does the shared work: EnsureStoreFolder applies it
// to Store, and RunRestore makes a missing Backup folder with it before the archiver is called.
// Tests set slot 0 with Job, change single fields afterwards because Job resets them, then compare
// the logs. The logs grow through a test, so loops clear them before each case.
class RestoreTest : public BackupTest {};

struct FolderCase {
  const char* path;
  bool result;
  Strings created;  // every CreateFolder attempt, in order
  bool message;
};

// The result depends on the full path being a folder at the end, not on each attempt: "D:" is
// tried although the drive exists, and the call still succeeds.
TEST_F(RestoreTest, CreateFolderPathTriesEveryPrefixShortestFirst) {
  const FolderCase cases[] = {
      {"D:\\store", true, {}, false},
      {"D:\\Backup\\Daily", true, {"D:", "D:\\Backup", "D:\\Backup\\Daily"}, false},
      {"D:\\a\\b\\c", true, {"D:", "D:\\a", "D:\\a\\b", "D:\\a\\b\\c"}, false},
      {"D:\\New\\", true, {"D:", "D:\\New", "D:\\New\\"}, false},
      {"Q:\\Backup", false, {"Q:", "Q:\\Backup"}, true},
      // "ソ" ends in the byte of a backslash: it is no separator.
      {"D:\\\x83\x5C\x83\x74\x83\x67\\x",
       true,
       {"D:", "D:\\\x83\x5C\x83\x74\x83\x67", "D:\\\x83\x5C\x83\x74\x83\x67\\x"},
       false},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Only the logs are cleared. Folders made by one case stay, so each case needs a path of its
    // own, or created would come out empty as it does for D:\store.
    fs_.created.clear();
    user_.messages.clear();
    // An arbitrary value, used to see that the owner is handed on to the message.
    WindowHandle owner = reinterpret_cast<WindowHandle>(0x77);
    EXPECT_EQ(CreateFolderPath(owner, c.path), c.result);
    EXPECT_EQ(fs_.created, c.created);
    ASSERT_EQ(user_.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(user_.messages[0].text, std::string(c.path) + "は存在しないか、または作れません");
      EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
      EXPECT_EQ(user_.messages[0].owner, owner);
    }
    if (c.result) {
      EXPECT_TRUE(fs_.IsFolder(c.path));
    }
  }
}

TEST_F(RestoreTest, ReadOnlyOrHiddenFoldersArePresent) {
  fs_.AddFolder("D:\\ro", platform::kAttributeReadOnly | platform::kAttributeHidden);
  EXPECT_TRUE(CreateFolderPath(nullptr, "D:\\ro"));
  EXPECT_TRUE(fs_.created.empty());
  // A file of that name does not count as a folder, so the call fails and tells the user.
  fs_.AddFile("D:\\file");
  EXPECT_FALSE(CreateFolderPath(nullptr, "D:\\file"));
  EXPECT_EQ(user_.messages.size(), 1u);
}

TEST_F(RestoreTest, EnsureStoreFolder) {
  Job();
  CopyText(JobTable[0].Store, "D:\\Backup\\Daily");
  JobTable[0].Stop = 1;  // not looked at
  EXPECT_EQ(EnsureStoreFolder(nullptr, 0), 1);
  EXPECT_TRUE(fs_.IsFolder("D:\\Backup\\Daily"));

  // With an empty title the slot passes at once with 1, and its Store folder is not made.
  JobTable[0].Title[0] = 0;
  CopyText(JobTable[0].Store, "D:\\Other");
  EXPECT_EQ(EnsureStoreFolder(nullptr, 0), 1);
  EXPECT_FALSE(fs_.Exists("D:\\Other"));

  Job();
  CopyText(JobTable[0].Store, "Q:\\Backup");
  EXPECT_EQ(EnsureStoreFolder(nullptr, 0), 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "Q:\\Backupは存在しないか、または作れません");
}

// Only Update 1 changes the switch; 0 and 2 give the same line.
TEST_F(RestoreTest, RestoreLinesByUpdate) {
  struct Case {
    int32_t update;
    const char* line;
  } cases[] = {
      {0, "x -c1 \"D:\\store\\Docs.lzh\" \"C:\\src\\\" *.*"},
      {1, "x -d1 \"D:\\store\\Docs.lzh\" \"C:\\src\\\" *.*"},
      {2, "x -c1 \"D:\\store\\Docs.lzh\" \"C:\\src\\\" *.*"},
  };
  for (const Case& c : cases) {
    archiver_.calls.clear();
    Job("*.*", c.update);
    WindowHandle owner = reinterpret_cast<WindowHandle>(0x55);
    RunRestore(owner, 0);
    ASSERT_EQ(archiver_.calls.size(), 1u);
    EXPECT_EQ(archiver_.calls[0].command_line, c.line);
    EXPECT_EQ(archiver_.calls[0].owner, owner);
  }
  EXPECT_TRUE(user_.messages.empty());
  // A restore stores neither a report nor a job record.
  EXPECT_TRUE(fs_.replaced.empty());
}

TEST_F(RestoreTest, HeldJobDoesNothing) {
  Job().Stop = 1;
  // The folder is missing on purpose: if Stop were looked at too late, creating it would show in
  // created.
  CopyText(JobTable[0].Backup, "C:\\missing");
  RunRestore(nullptr, 0);
  EXPECT_TRUE(archiver_.calls.empty());
  EXPECT_TRUE(fs_.created.empty());
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(RestoreTest, MissingSourceFolderIsCreatedThenExtractedInto) {
  Job();
  CopyText(JobTable[0].Backup, "C:\\new\\src");
  bool existed_at_call = false;
  // Runs during the archiver call, so it proves the folder was there before extraction and not
  // just at the end.
  archiver_.while_working = [&](const fakes::ArchiverCall&) {
    existed_at_call = fs_.IsFolder("C:\\new\\src");
  };
  RunRestore(nullptr, 0);
  EXPECT_TRUE(existed_at_call);
  EXPECT_EQ(archiver_.calls.size(), 1u);
}

TEST_F(RestoreTest, SourceFolderThatCannotBeMadeStopsTheRestore) {
  Job();
  // The fixture adds no drive Q:, so the folder cannot be made and its message is the only one
  // shown.
  CopyText(JobTable[0].Backup, "Q:\\src");
  RunRestore(nullptr, 0);
  EXPECT_TRUE(archiver_.calls.empty());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "Q:\\srcは存在しないか、または作れません");
}

TEST_F(RestoreTest, AFailedRestoreIsToldWithTheArchiversText) {
  Job();
  archiver_.results = {0x8018};
  WindowHandle owner = reinterpret_cast<WindowHandle>(0x66);
  RunRestore(owner, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, "リストアに失敗しました\nLZH ファイルを開く事が出来ません。");
  EXPECT_EQ(user_.messages[0].caption, "Kelvane Message");
  EXPECT_EQ(user_.messages[0].owner, owner);
}

// The archiver gets the room a backup run gives it, and its lines (which name the file and the
// cause) come under the code's text, bounded as a backup report's are.
TEST_F(RestoreTest, AFailedRestoreShowsTheArchiversLinesUnderTheCodesText) {
  const std::string head = "リストアに失敗しました\nLZH ファイルのヘッダが壊れています。\n";
  const std::string line =
      "D:\\store\\Docs.lzh: 書庫が壊れているか途中で切れているため、読めません（エラー 0x8017）";
  Job();
  archiver_.results = {0x8017};
  archiver_.outputs = {line + "\n"};
  RunRestore(nullptr, 0);
  ASSERT_EQ(archiver_.calls.size(), 1u);
  EXPECT_EQ(archiver_.calls[0].output_size, 4096u);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].text, head + line + "\n");

  // Many lines: as many whole ones as a report takes, then the note that the rest was left out.
  std::string many;
  // In code page 932 the lines take 58 or 59 bytes, 2350 in all. That fits the 4096 bytes of
  // output room, so it is the report limit that cuts them.
  for (int i = 0; i < 40; ++i)
    many += "C:\\src\\file" + std::to_string(i) + ".txt: 書き込みに失敗しました（エラー 0x8013）\n";
  user_.messages.clear();
  archiver_.results = {0x8017};
  archiver_.outputs = {many};
  RunRestore(nullptr, 0);
  ASSERT_EQ(user_.messages.size(), 1u);
  const std::string& shown = user_.messages[0].text;
  const std::string note = "（これ以降のメッセージは省略しました）\n";
  EXPECT_EQ(shown.substr(0, head.size() + 20), (head + many).substr(0, head.size() + 20));
  // Guards the subtractions below, which are unsigned and would wrap on a shorter text.
  ASSERT_GE(shown.size(), note.size());
  EXPECT_EQ(shown.substr(shown.size() - note.size()), note);
  // The limit covers the heading and the archiver's lines together; the note comes on top of it.
  EXPECT_LE(shown.size() - note.size(), static_cast<size_t>(kReportAppendLimit));
  // What stands between heading and note must be the unbroken start of the archiver's text.
  EXPECT_EQ(many.substr(0, shown.size() - note.size() - head.size()),
            shown.substr(head.size(), shown.size() - note.size() - head.size()));
}

TEST_F(RestoreTest, RefusalsMakeNoCallAndTellTheUser) {
  // The title becomes part of the quoted archive path in the command line, where a quote would end
  // the argument early and a wildcard would name no single archive. Both are refused with the text
  // for a wrong command.
  struct Case {
    const char* name;
    const char* title;
    int32_t busy;
    bool bound;
    const char* text;
  } cases[] = {
      {"busy", "Docs", 1, true,
       "UNLHA32.DLLが他の処理中のため、リストアできません。しばらくしてからやり直してください。"},
      {"unbound", "Docs", 0, false,
       "UNLHA32.DLLが使えないため、リストアできません。\nUNLHA32.DLLが見つかりません。"},
      {"quote", "Do\"cs", 0, true, "リストアに失敗しました\nコマンド指定が間違っています。"},
      {"wildcard", "*", 0, true, "リストアに失敗しました\nコマンド指定が間違っています。"},
  };
  // Only the unbound case shows this text, as the second line of its message.
  SetArchiverUnboundText("UNLHA32.DLLが見つかりません。");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    user_.messages.clear();
    Job();
    CopyText(JobTable[0].Title, c.title);
    // This folder does not exist, so its absence after the run shows that each refusal comes
    // before the folder is created.
    CopyText(JobTable[0].Backup, "C:\\new");
    archiver_.busy = c.busy;
    archiver_.bound = c.bound;
    RunRestore(nullptr, 0);
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(user_.messages[0].text, c.text);
    EXPECT_TRUE(archiver_.calls.empty());
    EXPECT_FALSE(fs_.Exists("C:\\new"));
  }
}

}  // namespace
