// What "a" and "u" take by pattern: characters rather than bytes, a folder inside the pattern, a
// pattern that matches nothing, and quoted words that look like switches.

#include <gtest/gtest.h>

#include <algorithm>

#include "archiver/command/command_internal.h"
#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

// Native names are UTF-8 bytes; spelled out, as the compiler turns literals into code page 932.
const std::string kHyo = "\xE8\xA1\xA8";  // 表

class PatternCommand : public ::testing::Test, public CommandFixtureBase {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const StoredMember& m : ReadMembers(archive))
      names.push_back(m.Name());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PatternCommand, AQuestionMarkIsOneCharacterOfAnyLength) {
  for (const std::string& name :
       std::vector<std::string>{"a.txt", "ab.txt", kHyo + ".txt", kHyo + kHyo + ".txt"})
    ASSERT_TRUE(WriteText(src + "/" + name, name));
  Outcome o = RunLine(AddLine(archive, src, "?.txt"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "\x95\x5C.txt"}));  // 表 in Shift_JIS
}

TEST_F(PatternCommand, APatternWithAFolderTakesThatFolderBelowTheBase) {
  ASSERT_TRUE(WriteText(src + "/b.txt", "top"));
  ASSERT_TRUE(WriteText(src + "/sub/b.txt", "in sub"));
  ASSERT_TRUE(WriteText(src + "/sub/c.dat", "not a txt"));
  ASSERT_TRUE(WriteText(src + "/sub/deeper/d.txt", "below sub"));
  ASSERT_TRUE(WriteText(src + "/other/sub/e.txt", "another sub"));
  struct Case {
    std::string switches, pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"-d1r1", "sub\\*.txt", {"sub/b.txt", "sub/deeper/d.txt"}},
      {"-d1r0", "sub\\*.txt", {"sub/b.txt"}},
      {"-d1r0", "sub/deeper/*.*", {"sub/deeper/d.txt"}},
      {"-d1r0", ".\\sub\\b.txt", {"sub/b.txt"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(archive);
    Outcome o = RunLine("a " + c.switches + " \"" + archive + "\" \"" + src + "\\\" " + c.pattern);
    ASSERT_EQ(o.code, 0) << c.pattern << "\n" << o.output;
    EXPECT_EQ(Names(), c.names) << c.pattern;
  }
  // Extraction takes the same folder.
  std::filesystem::remove(archive);
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  Outcome o = RunLine("x -c1 \"" + archive + "\" \"" + dst + "\\\" sub\\deeper\\*.*");
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(dst + "/sub/deeper/d.txt"), "below sub");
  EXPECT_FALSE(Exists(dst + "/sub/b.txt"));
  EXPECT_FALSE(Exists(dst + "/b.txt"));
}

TEST_F(PatternCommand, AFolderOutsideTheBaseIsRefused) {
  ASSERT_TRUE(WriteText(root + "/outside.txt", "outside"));
  for (const char* pattern : {"..\\*.txt", "sub\\..\\..\\*.txt", "\\tmp\\*.txt", "C:\\*.txt"}) {
    Outcome o = RunLine(AddLine(archive, src, pattern));
    EXPECT_EQ(o.code, kErrorCommand) << pattern << "\n" << o.output;
  }
  EXPECT_FALSE(Exists(archive));
}

TEST_F(PatternCommand, NoMatchWithoutAnArchiveIsAnErrorAndWritesNothing) {
  ASSERT_TRUE(WriteText(src + "/a.txt", "a"));
  for (const char* pattern : {"*.doc", "missing\\*.txt"}) {
    for (const char* verb : {"a", "u"}) {
      Outcome o =
          RunLine(std::string(verb) + " -d1r1 \"" + archive + "\" \"" + src + "\\\" " + pattern);
      EXPECT_EQ(o.code, kErrorFileNameRequired) << verb << " " << pattern << "\n" << o.output;
      EXPECT_NE(o.output.find("no archive was written"), std::string::npos) << o.output;
      EXPECT_FALSE(Exists(archive));
      EXPECT_FALSE(Exists(archive + "~"));
    }
  }
  // With an archive there, nothing to add leaves it as it is, and that is a success.
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.txt")).code, 0);
  std::string before = ReadText(archive);
  Outcome o = RunLine(AddLine(archive, src, "*.doc"));
  EXPECT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(archive), before);
}

TEST_F(PatternCommand, AQuotedWordIsNeverASwitch) {
  ASSERT_TRUE(WriteText(src + "/a.txt", "a"));
  std::filesystem::create_directories(root + "/-old");
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(root);
  Outcome o = RunLine("a -d1r1 \"-old/T.lzh\" \"" + src + "\\\" *.*");
  Outcome listed = RunLine("l \"-old/T.lzh\"");
  // Unquoted it is a switch, and an unknown one.
  Outcome unquoted = RunLine("a -d1r1 -old/T.lzh \"" + src + "\\\" *.*");
  std::filesystem::current_path(saved);
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(listed.output.find("a.txt"), std::string::npos) << listed.output;
  EXPECT_EQ(unquoted.code, kErrorCommand) << unquoted.output;
  // Already-split words (as the shell hands them to lzh) keep reading a leading '-' as a switch.
  ParsedCommand cmd;
  std::string output;
  EXPECT_EQ(ParseCommand({"a", "-old", "x.lzh", "src", "*.*"}, NativeFileSystem(), cmd, output),
            kErrorCommand);
}

TEST(SplitCommandLine, TellsWhichWordsWereQuoted) {
  std::vector<std::string> words;
  std::vector<bool> quoted;
  ASSERT_TRUE(SplitCommandLine("a -d1r1 \"-old\\T.lzh\" x\"y z\" \"\" -jx", words, quoted));
  EXPECT_EQ(words, (std::vector<std::string>{"a", "-d1r1", "-old\\T.lzh", "xy z", "", "-jx"}));
  EXPECT_EQ(quoted, (std::vector<bool>{false, false, true, true, true, false}));
}

}  // namespace
}  // namespace lzh
