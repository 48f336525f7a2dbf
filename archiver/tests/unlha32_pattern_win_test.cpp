// UNLHA32.dll under Wine: patterns by characters and with a folder, an "a" that matches nothing,
// quoted names that look like switches, members stored from a root or climbing out, and an
// archive that another program holds open.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archiver/format/result.h"
#include "archiver/tests/member_builder.h"
#include "archiver/tests/unlha32_win_test.h"

namespace {

using unlha32_test::BackupLine;
using unlha32_test::Cp932;
using unlha32_test::Exists;
using unlha32_test::LoadArchiver;
using unlha32_test::ReadBytes;
using unlha32_test::RestoreLine;
using unlha32_test::RunArchiver;
using unlha32_test::Snapshot;
using unlha32_test::WriteBytes;

// Runs command lines through the loaded DLL and judges them by the result code and by what the
// folders hold afterwards. A test fills the source folder, or puts handmade archive bytes into the
// store, then runs an add or an extract. What an add took is mostly seen by extracting it again
// and comparing a snapshot of the restore folder, names and bytes together.
const wchar_t kTitle[] = L"表計算";

class ArchiverPatternTest : public unlha32_test::BackupFoldersTest {
 protected:
  // A fatal failure here keeps gtest from running the test body, so a null command is never
  // called.
  void SetUp() override {
    ASSERT_NE(LoadArchiver().command, nullptr) << "UNLHA32.dll or its ordinal 1 is missing";
    MakeFolders();
  }
  std::wstring Archive() const { return store_ + L"\\" + kTitle + L".lzh"; }
  // The command's result, and the first bytes of its output as the program's buffer holds them.
  int Run(const std::string& line, std::string& output) {
    // Zeroed, so the copy into output ends at a NUL even when the command writes nothing.
    char buffer[4096] = {};  // as much as the program gives it
    int result = LoadArchiver().command(nullptr, line.c_str(), buffer, sizeof(buffer));
    output = buffer;
    return result;
  }
  // The restore folder starts out empty, so the snapshot holds nothing but what came out of the
  // archive. A bad result does not end the test, and the caller still gets the files to compare.
  std::map<std::wstring, std::string> Restored() {
    EXPECT_EQ(RunArchiver(nullptr, RestoreLine("-c1", store_, kTitle, restore_)), 0);
    return Snapshot(restore_);
  }
};

TEST_F(ArchiverPatternTest, AQuestionMarkTakesOneDoubleByteCharacter) {
  // In code page 932 表 is the two bytes 95 5C, and the second is also the code of a backslash.
  // Matching by bytes would see two characters, as in ab, or a folder separator.
  for (const wchar_t* name : {L"a.txt", L"表.txt", L"ab.txt", L"表示.txt"})
    ASSERT_TRUE(WriteBytes(backup_ + L"\\" + name, "x"));
  ASSERT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "?.txt")), 0);
  std::map<std::wstring, std::string> expected = {{L"a.txt", "x"}, {L"表.txt", "x"}};
  EXPECT_EQ(Restored(), expected);
}

TEST_F(ArchiverPatternTest, APatternWithAFolderTakesThatFolderOnly) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\b.txt", "top"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\sub\\b.txt", "in sub"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\sub\\c.dat", "not a txt"));
  // This sub is not directly below the source folder, so the pattern must not reach it.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\other\\sub\\d.txt", "another sub"));
  ASSERT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "sub\\*.txt")), 0);
  std::map<std::wstring, std::string> expected = {{L"sub\\b.txt", "in sub"}};
  EXPECT_EQ(Restored(), expected);
}

TEST_F(ArchiverPatternTest, AnAddThatMatchesNothingFailsAndLeavesNoFile) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\a.txt", "a"));
  for (const char* verb : {"a", "u"}) {
    int result = RunArchiver(nullptr, BackupLine(verb, store_, kTitle, backup_, "*.doc"));
    EXPECT_EQ(result, lzh::kErrorFileNameRequired) << verb;
  }
  EXPECT_TRUE(Snapshot(store_).empty());
}

TEST_F(ArchiverPatternTest, AQuotedArchiveNameThatStartsWithADashIsAName) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\a.txt", "a"));
  CreateDirectoryW((scratch_.path() + L"\\-old").c_str(), nullptr);
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  // Only a relative name can begin with the dash, so the command has to run from the folder that
  // holds -old.
  ASSERT_TRUE(SetCurrentDirectoryW(scratch_.path().c_str()));
  int result = RunArchiver(nullptr, "a -d1r1 \"-old\\T.lzh\" \"" + Cp932(backup_) + "\\\" *.*");
  // The current directory belongs to the whole process, and Windows does not remove a folder that
  // is one. It is put back before any check.
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Exists(scratch_.path() + L"\\-old\\T.lzh"));
}

TEST_F(ArchiverPatternTest, RootedMembersLandInsideAndAClimbIsRefusedWithItsReason) {
  lzh::test::Bytes bytes = lzh::test::MakeArchive({
      {0, "\\subdir\\hello.txt", "level 0", 'M', {}},
      {1, "\\lvl1\\hello.txt", "level 1", 'M', {}},
      {0, "..\\evil.txt", "evil", 'M', {}},
  });
  ASSERT_TRUE(WriteBytes(Archive(), std::string(bytes.begin(), bytes.end())));
  std::string output;
  EXPECT_EQ(Run(RestoreLine("-c1", store_, kTitle, restore_), output), lzh::kErrorHeaderBroken);
  // The DLL's lines are Japanese (Shift_JIS), the reason first.
  EXPECT_EQ(output.rfind("名前に「..」かドライブ名が含まれ", 0), 0u) << output;
  std::map<std::wstring, std::string> expected = {{L"subdir\\hello.txt", "level 0"},
                                                  {L"lvl1\\hello.txt", "level 1"}};
  EXPECT_EQ(Snapshot(restore_), expected);
  // From the restore folder, "..\evil.txt" leads to the scratch folder itself, which the snapshot
  // above does not cover.
  EXPECT_FALSE(Exists(scratch_.path() + L"\\evil.txt"));
}

TEST_F(ArchiverPatternTest, AnArchiveHeldOpenByAnotherProgramIsNamedSo) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\a.txt", "a"));
  ASSERT_EQ(RunArchiver(nullptr, BackupLine("a", store_, kTitle, backup_, "*.*")), 0);
  std::string before = ReadBytes(Archive());
  // With a new file in the source, an add that got through would change the archive, so the
  // comparison at the end means something.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\b.txt", "b"));
  // Share mode 0 makes any other open of the file fail, for reading too and from this same
  // process.
  HANDLE held = CreateFileW(Archive().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string add_output, extract_output;
  int add = Run(BackupLine("a", store_, kTitle, backup_, "*.*"), add_output);
  int extract = Run(RestoreLine("-c1", store_, kTitle, restore_), extract_output);
  // Closed before the checks, because ReadBytes has to open the archive again.
  CloseHandle(held);
  EXPECT_EQ(add, lzh::kErrorArchiveOpen);
  // The DLL's lines are Japanese (Shift_JIS): the archive, then the cause.
  const std::string held_text =
      "ほかのプログラムが書庫を開いているため、使えません（エラー 0x8018）";
  EXPECT_NE(add_output.find("表計算.lzh: " + held_text), std::string::npos) << add_output;
  EXPECT_EQ(extract, lzh::kErrorArchiveOpen);
  EXPECT_NE(extract_output.find("表計算.lzh: " + held_text), std::string::npos) << extract_output;
  EXPECT_EQ(ReadBytes(Archive()), before);
}

}  // namespace
