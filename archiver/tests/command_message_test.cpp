// Failures that name their cause: a file that changed while it was archived, an archive that
// another program holds open, and the Japanese lines the DLL asks for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "archiver/command/temp_files.h"
#include "archiver/tests/command_test_support.h"
#include "archiver/tests/member_builder.h"

namespace lzh {
namespace {

using namespace command_test;

// Provokes failures and compares the exit code and the message text, in English and in Japanese.
// Most failures come from a HookedFileSystem whose hooks make one chosen path fail, grow or run
// out of space; others come from prepared archives, a missing folder or a link in the target.
// RunJapanese sends a line through RunLine with Japanese messages switched on, and U8 turns the
// expected literals into strings. Within a test the runs share one archive, so what an earlier run
// stored or left alone matters to the later checks.
class CommandMessage : public ::testing::Test, public CommandFixtureBase {};

TEST_F(CommandMessage, AFileThatChangesWhileItIsArchivedIsNamedSo) {
  std::string grows = src + "/grows.txt";
  ASSERT_TRUE(WriteText(grows, SampleText(1, 100)));
  ASSERT_TRUE(WriteText(src + "/stays.txt", "stays"));
  HookedFileSystem fs;
  int opens = 0;
  // Listed at its first size, it has grown by the time the writer opens it.
  fs.open_hook = [&](const std::string& path, const char*) -> FILE* {
    // Only the first open appends; the counter moves for this path alone. The hook writes through
    // fopen directly, so it does not call itself, and the text is on disk before the archiver gets
    // its own handle.
    if (path == grows && ++opens == 1) {
      FILE* f = std::fopen(grows.c_str(), "ab");
      std::fputs("more\n", f);
      std::fclose(f);
    }
    // No file handed over: the real open follows.
    return nullptr;
  };
  Outcome o = RunLine(AddLine(archive, src, "*.*"), fs);
  // The run reports an error, yet the archive is written with the files that held still.
  EXPECT_EQ(o.code, kErrorWorkFile) << o.output;
  EXPECT_NE(o.output.find("changed while it was being archived, left out: " + grows),
            std::string::npos)
      << o.output;
  std::vector<StoredMember> members = ReadMembers(archive);
  EXPECT_NE(FindMember(members, "stays.txt"), nullptr);
  EXPECT_EQ(FindMember(members, "grows.txt"), nullptr);
}

TEST_F(CommandMessage, AnArchiveHeldByAnotherProgramIsNamedSo) {
  ASSERT_TRUE(WriteText(src + "/a.txt", "a"));
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  std::string before = ReadText(archive);
  // Gives the add lines something new to store. If a run replaced the archive despite the failure,
  // the comparison with the old bytes would notice.
  ASSERT_TRUE(WriteText(src + "/b.txt", "b"));
  const std::string held = "the archive is held open by another program: " + archive;
  // The second and the last case fail at the same step, the replace. Only the answer to whether
  // another program holds the file decides between kErrorArchiveOpen with the "held" line and
  // kErrorWrite without it.
  struct Case {
    const char* what;
    bool open_fails, replace_fails, held;
    std::string line;
    int code;
  } cases[] = {
      {"a, cannot read", true, false, true, AddLine(archive, src, "*.*"), kErrorArchiveOpen},
      {"a, cannot replace", false, true, true, AddLine(archive, src, "*.*"), kErrorArchiveOpen},
      {"x, cannot read", true, false, true, RestoreLine(archive, dst, true), kErrorArchiveOpen},
      {"a, replace fails otherwise", false, true, false, AddLine(archive, src, "*.*"), kErrorWrite},
  };
  for (const Case& c : cases) {
    HookedFileSystem fs;
    // A lambda cannot capture a member of the fixture by name, so it gets a copy of the path.
    const std::string target = archive;
    if (c.open_fails)
      fs.open_fails = [target](const std::string& path) { return path == target; };
    fs.replace_fails = c.replace_fails;
    fs.held_by_another = c.held;
    Outcome o = RunLine(c.line, fs);
    EXPECT_EQ(o.code, c.code) << c.what << "\n" << o.output;
    // rfind from position 0 can match only at the very start, so this asks whether the output
    // begins with the line. In the last case it must not.
    EXPECT_EQ(o.output.rfind(held, 0) == 0, c.held) << c.what << "\n" << o.output;
    EXPECT_EQ(ReadText(archive), before) << c.what;
  }
}

std::string U8(const char8_t* text) {
  // A u8 literal consists of char8_t in C++20 and does not convert to std::string. Viewing the
  // bytes as char is allowed and leaves the UTF-8 unchanged.
  return reinterpret_cast<const char*>(text);
}

Outcome RunJapanese(const std::string& line, FileSystem& fs) {
  return RunLine(line, fs, false, true);
}

// With japanese_messages every line names its file and says the cause in Japanese; the code's
// number closes the line. Without it the same run writes English.
TEST_F(CommandMessage, JapaneseLinesNameTheFileAndTheCause) {
  ASSERT_TRUE(WriteText(src + "/a.txt", SampleText(2, 5000)));
  ASSERT_TRUE(WriteText(src + "/held.txt", "held"));
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  // a.txt now differs from its stored copy, so the runs below have new data for the archive.
  ASSERT_TRUE(WriteText(src + "/a.txt", SampleText(3, 5000)));
  const std::string held = src + "/held.txt";
  const std::string store_folder = store;
  struct Case {
    const char* what;
    // Each case sets its hooks on a fresh file system, so no failure carries over to the next.
    std::function<void(HookedFileSystem&)> setup;
    int code;
    std::string line;
  } cases[] = {
      {"disk full",
       [this](HookedFileSystem& fs) {
         // The temporary archive opens but cannot be filled, which gives kErrorWrite. In the next
         // case the open itself fails, and the code is kErrorArchiveOpen.
         fs.open_hook = [this](const std::string& path, const char*) -> FILE* {
           return IsTempFileIn(path, store) ? std::fopen("/dev/full", "w+b") : nullptr;
         };
       },
       kErrorWrite,
       archive + U8(u8": 保存先のディスクがいっぱいです。新しい書庫を書けませんでした（元の書庫は"
                    u8"そのままです）（エラー 0x8013）\n")},
      {"store folder cannot be written",
       [store_folder](HookedFileSystem& fs) {
         fs.open_fails = [store_folder](const std::string& path) {
           return IsTempFileIn(path, store_folder);
         };
       },
       kErrorArchiveOpen,
       archive + U8(u8": 保存先のフォルダに書き込めません（一時ファイルを作れません）（エラー "
                    u8"0x8018）\n")},
      {"a file that cannot be read",
       [held](HookedFileSystem& fs) {
         fs.open_fails = [held](const std::string& path) { return path == held; };
       },
       kErrorWorkFile,
       held + U8(u8": ほかのプログラムが使用中か、読む権限がないため、格納しませんでした（エラー "
                 u8"0x8025）\n")},
  };
  for (const Case& c : cases) {
    HookedFileSystem fs;
    c.setup(fs);
    Outcome o = RunJapanese(AddLine(archive, src, "*.*"), fs);
    EXPECT_EQ(o.code, c.code) << c.what << "\n" << o.output;
    EXPECT_NE(o.output.find(c.line), std::string::npos) << c.what << "\n" << o.output;
    // "error 0x" is how the English lines give the code, so it must not turn up among the Japanese
    // ones.
    EXPECT_EQ(o.output.find("error 0x"), std::string::npos) << c.what << "\n" << o.output;
  }
  // A file left out while the rest went in: the closing line counts what was stored.
  HookedFileSystem fs;
  fs.open_fails = [held](const std::string& path) { return path == held; };
  ASSERT_TRUE(WriteText(held, "held, changed"));
  Outcome o = RunJapanese(AddLine(archive, src, "*.*"), fs);
  // One stored, two in all: a.txt went in again, while held.txt could not be read and keeps its
  // earlier copy in the archive.
  EXPECT_NE(o.output.find(U8(u8"1 個を格納しました（書庫には全部で 2 個あります）\n")),
            std::string::npos)
      << o.output;
  // The damaged archive and the missing store folder, then the same in English.
  ASSERT_TRUE(WriteText(archive, "-lh5- broken"));
  o = RunJapanese(AddLine(archive, src, "*.*"), NativeFileSystem());
  EXPECT_GE(o.code, 0x8016) << o.output;
  // Compares the start only, since the rest of the line depends on the code, which is checked just
  // as a lower bound.
  EXPECT_EQ(
      o.output.rfind(archive + U8(u8": 書庫が壊れているか途中で切れているため、読めません"), 0), 0u)
      << o.output;
  std::string nowhere = store + "/missing/x.lzh";
  o = RunJapanese(AddLine(nowhere, src, "*.*"), NativeFileSystem());
  // The whole output is compared, so nothing may come before or after this one line. The English
  // run below gives the same code, 0x8018.
  EXPECT_EQ(o.output, nowhere + U8(u8": 保存先のフォルダがありません（エラー 0x8018）\n"));
  o = RunLine(AddLine(nowhere, src, "*.*"));
  EXPECT_EQ(o.output, nowhere + ": error 0x8018: cannot open the archive\n");
}

// The members x refuses, in Japanese: each line says why in words, then names the member, and the
// run fails; the closing line counts what was written. The same archive in English keeps the
// English lines.
TEST_F(CommandMessage, JapaneseExtractLinesNameTheMemberAndTheCause) {
  // Taken from the archiver's own naming function, so the member's name keeps to whatever form the
  // refusal looks for.
  const std::string temp_name = TempFileName(4242, 1);
  ASSERT_TRUE(test::WriteWholeFile(archive, test::MakeArchive({
                                                {1, "..\\up.txt", "up", 'M', {}},
                                                {1, std::string("a\x01b.txt"), "control", 'M', {}},
                                                {1, temp_name, "temp", 'M', {}},
                                                {1, "sub\\s.txt", "through a link", 'M', {}},
                                                {1, "fine.txt", "fine", 'M', {}},
                                            })));
  std::filesystem::create_directories(dst);
  const std::string elsewhere = root + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  // dst/sub now leads to a folder outside the target. Written through the link, sub/s.txt would
  // end up in elsewhere, which therefore has to stay empty.
  ASSERT_EQ(symlink(elsewhere.c_str(), (dst + "/sub").c_str()), 0);
  // One table serves both languages. The control character case ends its expected text just before
  // that character, so the way it is printed is left open. Refused members count neither as
  // extracted nor as skipped, hence 1 and 0 in the closing line.
  struct Case {
    const char* what;
    std::string japanese, english;
  } cases[] = {
      {"a climb out",
       U8(u8"名前に「..」かドライブ名が含まれ、解凍先の外に書かれるおそれがあるため、"
          u8"解凍しませんでした: ../up.txt\n"),
       "refused ('..' or a drive in the path): ../up.txt\n"},
      {"a control character", U8(u8"名前に制御文字が含まれているため、解凍しませんでした: a"),
       "refused (control character in the name): a"},
      {"the archiver's temporary name",
       temp_name + U8(u8": 書庫プログラムの一時ファイルと同じ名前のため、解凍しませんでした\n"),
       temp_name + ": refused (the archiver's temporary file name)\n"},
      {"a folder link in the target",
       U8(u8"解凍先までの途中のフォルダがリンクで、別の場所に書かれるおそれがあるため、"
          u8"解凍しませんでした: sub/s.txt\n"),
       "refused (a link in the target path): sub/s.txt\n"},
      {"the closing line", U8(u8"1 個を解凍しました（0 個は飛ばしました）\n"),
       "1 extracted, 0 skipped\n"},
  };
  Outcome japanese = RunJapanese(RestoreLine(archive, dst, true), NativeFileSystem());
  EXPECT_EQ(japanese.code, kErrorHeaderBroken) << japanese.output;
  EXPECT_EQ(japanese.output.find("refused"), std::string::npos) << japanese.output;
  EXPECT_EQ(ReadText(dst + "/fine.txt"), "fine");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  // Removed so that the English run meets the same target as the Japanese one and has fine.txt to
  // write again.
  std::filesystem::remove(dst + "/fine.txt");
  Outcome english = RunLine(RestoreLine(archive, dst, true));
  EXPECT_EQ(english.code, kErrorHeaderBroken) << english.output;
  for (const Case& c : cases) {
    EXPECT_NE(japanese.output.find(c.japanese), std::string::npos) << c.what << "\n"
                                                                   << japanese.output;
    EXPECT_NE(english.output.find(c.english), std::string::npos) << c.what << "\n"
                                                                 << english.output;
  }
}

}  // namespace
}  // namespace lzh
