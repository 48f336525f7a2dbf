// "x", "l" and "t" end to end: both restore modes, damaged and hostile archives.

#include <gtest/gtest.h>

#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

// Runs the extract, list and test commands through RunLine on a scratch folder and checks the exit
// code, the output and the files that appear. ExtractCommand archives three files of one fixed age
// in SetUp; its tests then restore into dst, some after MakeTargets has put an older and a newer
// file there, or read the archive. HostileArchive builds nothing itself but takes ready-made
// archives from the corpus folder, and its tests are skipped when those are missing.
class ExtractCommand : public ::testing::Test, public CommandFixtureBase {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteText(src + "/old.txt", "stored old.txt"));
    ASSERT_TRUE(WriteText(src + "/new.txt", "stored new.txt"));
    ASSERT_TRUE(WriteText(src + "/sub/other.txt", SampleText(4, 400)));
    // The times are set before the add, because the archive records them. 1700000000 is 2023-11-14
    // 22:13:20 UTC, the text the list test looks for, and lies between the two ages MakeTargets
    // gives its files.
    for (const char* f : {"/old.txt", "/new.txt", "/sub/other.txt"})
      SetMtime(src + f, 1700000000);
    ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  }
  // Targets beside the restore: one older and one newer than the stored copies.
  void MakeTargets() {
    ASSERT_TRUE(WriteText(dst + "/old.txt", "older target"));
    // Stamped after the write, which would otherwise renew the time.
    SetMtime(dst + "/old.txt", 1600000000);
    ASSERT_TRUE(WriteText(dst + "/new.txt", "newer target"));
    SetMtime(dst + "/new.txt", 1800000000);
  }
  std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      names.push_back(std::filesystem::relative(e.path(), folder).string());
    }
    // Directory iteration has no fixed order, so the names can be compared with a list only once
    // sorted. Folders count as entries too: sub/other.txt gives both "sub" and "sub/other.txt".
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ExtractCommand, OnlyNewerReplacesOlderTargetsAndKeepsNewerOnes) {
  MakeTargets();
  Outcome o = RunLine(RestoreLine(archive, dst, false));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(dst + "/old.txt"), "stored old.txt");
  EXPECT_EQ(Mtime(dst + "/old.txt"), 1700000000);
  EXPECT_EQ(ReadText(dst + "/new.txt"), "newer target");
  EXPECT_EQ(ReadText(dst + "/sub/other.txt"), SampleText(4, 400));
}

TEST_F(ExtractCommand, AlwaysOverwritesWhateverTheAge) {
  MakeTargets();
  Outcome o = RunLine(RestoreLine(archive, dst, true));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(dst + "/old.txt"), "stored old.txt");
  EXPECT_EQ(ReadText(dst + "/new.txt"), "stored new.txt");
  EXPECT_EQ(Entries(dst), (std::vector<std::string>{"new.txt", "old.txt", "sub", "sub/other.txt"}));
}

TEST_F(ExtractCommand, AReadOnlyTargetIsReportedAndTheOthersAreExtracted) {
  MakeTargets();
  // On POSIX, renaming over a file needs write permission on the folder only, so the refusal has
  // to come from the command itself.
  std::filesystem::permissions(dst + "/new.txt", std::filesystem::perms::owner_read);
  Outcome o = RunLine(RestoreLine(archive, dst, true));
  EXPECT_EQ(o.code, kErrorReadOnlyTarget) << o.output;
  EXPECT_EQ(ReadText(dst + "/new.txt"), "newer target");
  EXPECT_EQ(ReadText(dst + "/old.txt"), "stored old.txt");
  EXPECT_EQ(ReadText(dst + "/sub/other.txt"), SampleText(4, 400));
}

TEST_F(ExtractCommand, APatternChoosesByFileName) {
  // The upper-case pattern has to find the stored sub/other.txt, so case is ignored and the folder
  // part takes no share in the match.
  Outcome o = RunLine("x -c1 \"" + archive + "\" \"" + dst + "\\\" OTHER.*");
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(Entries(dst), (std::vector<std::string>{"sub", "sub/other.txt"}));
}

TEST_F(ExtractCommand, DamagedDataIsNeverLeftUnderItsName) {
  std::vector<StoredMember> members = ReadMembers(archive);
  const StoredMember* m = FindMember(members, "sub/other.txt");
  ASSERT_NE(m, nullptr);
  ASSERT_GT(m->header.compressed_size, 8u);
  std::string bytes = ReadText(archive);
  // Header offset plus header size is the first data byte, and half the compressed size further
  // lies mid-stream: with 200 compressed bytes, data byte 100. The XOR flips four bits, so the
  // byte surely changes while the header stays readable.
  bytes[m->header.header_offset + m->header.header_size + m->header.compressed_size / 2] ^= 0x55;
  ASSERT_TRUE(WriteText(archive, bytes));

  Outcome o = RunLine(RestoreLine(archive, dst, true));
  EXPECT_TRUE(o.code == kErrorChecksum || o.code == kErrorHuffman) << o.output;
  EXPECT_NE(o.output.find("other.txt"), std::string::npos) << o.output;
  // The folder sub remains, but without other.txt or a partial copy of it; the two undamaged
  // members are still written.
  EXPECT_EQ(Entries(dst), (std::vector<std::string>{"new.txt", "old.txt", "sub"}));
  EXPECT_EQ(RunLine("t \"" + archive + "\"").code, o.code);
}

TEST_F(ExtractCommand, ListAndTestReadTheArchive) {
  Outcome o = RunLine("l \"" + archive + "\"");
  ASSERT_EQ(o.code, 0);
  EXPECT_NE(o.output.find("sub/other.txt"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("2023-11-14 22:13:20"), std::string::npos) << o.output;
  EXPECT_EQ(RunLine("t \"" + archive + "\"").code, 0);
  EXPECT_EQ(RunLine("t \"" + root + "/none.lzh\"").code, kErrorArchiveOpen);
  EXPECT_EQ(RunLine(RestoreLine(root + "/none.lzh", dst, true)).code, kErrorArchiveOpen);
}

TEST_F(ExtractCommand, AnArchiveOfTheOutsideReaderIsExtracted) {
  if (!HaveTool("jlha"))
    GTEST_SKIP() << "jlha is not installed";
  std::string theirs = root + "/theirs.lzh";
  std::string command = "cd '" + src + "' && jlha aq '" + theirs + "' old.txt sub >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Outcome o = RunLine(RestoreLine(theirs, dst, true));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(dst + "/sub/other.txt"), SampleText(4, 400));
  EXPECT_EQ(ReadText(dst + "/old.txt"), "stored old.txt");
}

class HostileArchive : public ::testing::Test, public CommandFixtureBase {};

TEST_F(HostileArchive, UnsafePathsAreRefusedAndNothingLandsOutsideTheTarget) {
  std::filesystem::path regression = test::CorpusDir() / "regression";
  // An empty CorpusDir would turn the path into a plain relative "regression", so it is tested
  // apart from the file's existence.
  if (test::CorpusDir().empty() || !std::filesystem::exists(regression / "dotdot.lzh")) {
    GTEST_SKIP() << "no regression archives";
  }
  ASSERT_FALSE(Exists("/tmp/absolute_path.txt")) << "left over from something else";
  struct Case {
    const char* archive;
    int code;
    std::vector<std::string> written;  // below the target, sorted
  } cases[] = {
      // clang-format off
      {"dotdot.lzh", kErrorHeaderBroken, {}},
      {"abspath.lzh", kOk, {"tmp", "tmp/absolute_path.txt"}},  // from a root: lands inside
      {"badterm.lzh", kErrorHeaderBroken, {}},  // a name with terminal escapes
      {"symlink2.lzh", kOk, {"etc", "etc/passwd"}},  // the link is skipped, the file stays inside
      {"symlink3.lzh", kOk, {"etc", "etc/passwd"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Each archive gets its own outer folder with the target one level down, so a single step up
    // still lands where the listing below looks.
    std::string outer = root + "/" + c.archive + ".out";
    std::string target = outer + "/target";
    Outcome o = RunLine(RestoreLine((regression / c.archive).string(), target, true));
    EXPECT_EQ(o.code, c.code) << c.archive << "\n" << o.output;
    EXPECT_EQ(o.output.find('\x1b'), std::string::npos) << c.archive;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(outer)) {
      // symlink_status does not follow links; status would describe the link's destination and
      // hide the link.
      EXPECT_FALSE(std::filesystem::is_symlink(e.symlink_status())) << c.archive;
      // Relative to the target, the target itself reads "." and a file beside it would read
      // "../name", which no case expects.
      names.push_back(std::filesystem::relative(e.path(), target).string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"."};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(names, expected) << c.archive;
  }
  EXPECT_FALSE(Exists("/tmp/absolute_path.txt"));
  // Two steps up from the target is root, which the listing of outer does not cover.
  EXPECT_FALSE(Exists(root + "/evil1.txt"));
  EXPECT_FALSE(Exists(root + "/evil2.txt"));
}

TEST_F(HostileArchive, ATruncatedArchiveLeavesNoPartialFile) {
  std::filesystem::path truncated = test::CorpusDir() / "regression" / "truncated.lzh";
  if (test::CorpusDir().empty() || !std::filesystem::exists(truncated)) {
    GTEST_SKIP() << "no regression archives";
  }
  Outcome o = RunLine(RestoreLine(truncated.string(), dst, true));
  EXPECT_GE(o.code, 0x8000) << o.output;
  EXPECT_TRUE(std::filesystem::is_empty(dst));
  EXPECT_GE(RunLine("t \"" + truncated.string() + "\"").code, 0x8000);
}

}  // namespace
}  // namespace lzh
