// Failures that name their cause: a file that changed while it was archived, an archive that
// another program holds open.

#include <gtest/gtest.h>

#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

class CommandMessage : public ::testing::Test, public CommandFixtureBase {};

TEST_F(CommandMessage, AFileThatChangesWhileItIsArchivedIsNamedSo) {
  std::string grows = src + "/grows.txt";
  ASSERT_TRUE(WriteText(grows, SampleText(1, 100)));
  ASSERT_TRUE(WriteText(src + "/stays.txt", "stays"));
  HookedFileSystem fs;
  int opens = 0;
  // Listed at its first size, it has grown by the time the writer opens it.
  fs.open_hook = [&](const std::string& path, const char*) -> FILE* {
    if (path == grows && ++opens == 1) {
      FILE* f = std::fopen(grows.c_str(), "ab");
      std::fputs("more\n", f);
      std::fclose(f);
    }
    return nullptr;
  };
  Outcome o = RunLine(AddLine(archive, src, "*.*"), fs);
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
  ASSERT_TRUE(WriteText(src + "/b.txt", "b"));
  const std::string held = "the archive is held open by another program: " + archive;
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
    const std::string target = archive;
    if (c.open_fails)
      fs.open_fails = [target](const std::string& path) { return path == target; };
    fs.replace_fails = c.replace_fails;
    fs.held_by_another = c.held;
    Outcome o = RunLine(c.line, fs);
    EXPECT_EQ(o.code, c.code) << c.what << "\n" << o.output;
    EXPECT_EQ(o.output.rfind(held, 0) == 0, c.held) << c.what << "\n" << o.output;
    EXPECT_EQ(ReadText(archive), before) << c.what;
  }
}

}  // namespace
}  // namespace lzh
