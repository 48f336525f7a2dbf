// Reading command lines: words, the grammar by position, wildcards and member-name keys.

#include <gtest/gtest.h>

#include <random>

#include "archiver/command/command_internal.h"
#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using command_test::RunLine;

// Checks how a command line is read, first piece by piece and then whole. SplitCommandLine cuts
// the line into words, ParseCommand gives each word its meaning by position, and MatchesPattern
// and ArchivePathKey decide which names belong together; these are called directly with tables of
// cases. The BadCommandLine tests send complete lines through RunLine instead, where a rejected
// line must return its code, say something and leave no archive behind.
TEST(SplitCommandLine, QuotesGroupAndABackslashBeforeAQuoteIsNoEscape) {
  // A quote only switches grouping on or off and is dropped: a"b c"d becomes the one word "ab cd".
  // A pair with nothing between gives an empty word, so an empty argument keeps its place in the
  // line.
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"a -d1r1 \"C:\\st ore\\job.lzh\" \"C:\\data\\\" *.*",
       {"a", "-d1r1", "C:\\st ore\\job.lzh", "C:\\data\\", "*.*"}},
      {"  x   -c1\t\"\"  y ", {"x", "-c1", "", "y"}},
      {"a\"b c\"d", {"ab cd"}},
      {"u  \"-jxC:\\a b\\c\"", {"u", "-jxC:\\a b\\c"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    EXPECT_TRUE(SplitCommandLine(c.line, words)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  // Three quotes: the second closes the folder although a backslash precedes it, so the third
  // opens a group that never ends. If the backslash were an escape, only two would count and the
  // line would pass.
  EXPECT_FALSE(SplitCommandLine("a \"C:\\data\\\" \"x", words));
}

TEST(MatchesPattern, WindowsWildcardsWithoutRegardToAsciiCase) {
  // A trailing ".*" also fits a name without a dot, so "a?c.*" takes "abc". A pattern has to use
  // up the whole name: "*x*y" takes "axbxcy" but not "axbxc", which has no final y.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".profile", true},
      {"*.TXT", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"a?c.*", "ABC.doc", true},
      {"a?c.*", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"*x*y", "axbxcy", true},
      {"*x*y", "axbxc", false},
      {"-jx", "-jx", true},
      {"report*.doc", "report 2024.doc", true},
      {"?.txt", "\xE8\xA1\xA8.txt", true},  // one UTF-8 character of three bytes
      {"??.txt", "\xE8\xA1\xA8.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(ArchivePathKey, FoldsAsciiButNeverATrailByte) {
  // "ア" is 83 41: its trail byte looks like 'A' and must not become 'a'.
  EXPECT_EQ(ArchivePathKey("Sub\xFFReadMe.TXT", u""), ArchivePathKey("sub\xFFreadme.txt", u""));
  EXPECT_NE(ArchivePathKey("\x83\x41.txt", u""), ArchivePathKey("\x83\x61.txt", u""));
  // "表" is 95 5C: the trail byte is no separator, while a real '\\' or '/' is.
  EXPECT_NE(ArchivePathKey("\x95\x5C"
                           "a",
                           u""),
            ArchivePathKey("\x95\xFF"
                           "a",
                           u""));
  // Backslash, slash and the byte FF are one separator here, a run of them counts once and one at
  // the end is dropped. The literals are split because a hex escape swallows every hex digit that
  // follows, and e and f are such digits.
  EXPECT_EQ(ArchivePathKey("d\\e//f\xFF", u""), ArchivePathKey("d\xFF"
                                                               "e\xFF"
                                                               "f",
                                                               u""));
  // With a Unicode name present the byte name has no say: "?" and "x" differ, yet the keys are
  // equal.
  EXPECT_EQ(ArchivePathKey("?", u"Dir\\Name"), ArchivePathKey("x", u"dir\\name"));
}

TEST(ParseCommand, TakesTheTrailingSeparatorOffTheBaseFolder) {
  // All trailing separators go, so "/data//" becomes "/data", but a root keeps its own: without it
  // "/" would be empty and "C:" would mean the current folder of that drive.
  struct Case {
    const char* given;
    const char* base;
  } cases[] = {{"src\\", "src"}, {"src/", "src"},  {"/data//", "/data"},
               {"/", "/"},       {"C:\\", "C:\\"}, {"C:\\data\\", "C:\\data"}};
  for (const Case& c : cases) {
    ParsedCommand cmd;
    std::string output;
    ASSERT_EQ(ParseCommand({"x", "-c1", "a.lzh", c.given, "*.*"}, NativeFileSystem(), cmd, output),
              0);
    EXPECT_EQ(cmd.base, c.base) << c.given;
    EXPECT_TRUE(cmd.overwrite_always);
  }
  ParsedCommand cmd;
  std::string output;
  // Command letter and -jx are accepted in either case. The exclusions stand after the pattern and
  // keep their order.
  ASSERT_EQ(ParseCommand({"A", "-o5", "-t3", "a.lzh", "b", "*.*", "-jxone", "-JXtwo"},
                         NativeFileSystem(), cmd, output),
            0);
  EXPECT_EQ(cmd.command, 'a');
  EXPECT_EQ(cmd.method, Method::kLh5);
  EXPECT_EQ(cmd.threads, 3);
  EXPECT_EQ(cmd.exclusions, (std::vector<std::string>{"one", "two"}));
}

class BadCommandLine : public ::testing::Test, public command_test::CommandFixtureBase {};

TEST_F(BadCommandLine, EachGetsItsCodeAndChangesNothing) {
  // Gives the add lines a file to store, so a line accepted by mistake would create the archive
  // that is looked for at the end.
  ASSERT_TRUE(command_test::WriteText(src + "/f.txt", "data"));
  std::string a = "\"" + archive + "\"";
  std::string b = "\"" + src + "\\\"";
  // The code tells how far the line got: no archive name, or an empty one, is kErrorNoArchiveName;
  // a missing folder or pattern is kErrorFileNameRequired; bad switches, surplus words and open
  // quotes are kErrorCommand. A switch after the archive, such as the late -d1, counts as a
  // surplus word.
  struct Case {
    std::string line;
    int code;
  } cases[] = {
      {"", kErrorCommand},
      {"   ", kErrorCommand},
      {"z " + a, kErrorCommand},
      {"add " + a + " " + b + " *.*", kErrorCommand},
      {"a", kErrorNoArchiveName},
      {"a -d1r1", kErrorNoArchiveName},
      {"a \"\" " + b + " *.*", kErrorNoArchiveName},
      {"a -d1r1 " + a, kErrorFileNameRequired},
      {"a -d1r1 " + a + " \"\"", kErrorFileNameRequired},
      {"a -d1r1 " + a + " " + b, kErrorFileNameRequired},
      {"x -c1 " + a, kErrorFileNameRequired},
      {"a -d1r1 " + a + " " + b + " *.* extra", kErrorCommand},
      {"a -d1r1 " + a + " " + b + " *.* *.txt", kErrorCommand},
      {"a -d1r1 " + a + " " + b + " *.* -jx", kErrorCommand},
      {"a -d1r1 " + a + " " + b + " *.* -d1", kErrorCommand},
      {"a -q " + a + " " + b + " *.*", kErrorCommand},
      {"a - " + a + " " + b + " *.*", kErrorCommand},
      {"a -o9 " + a + " " + b + " *.*", kErrorCommand},
      {"a -o " + a + " " + b + " *.*", kErrorCommand},
      {"a -d1r1x " + a + " " + b + " *.*", kErrorCommand},
      {"a -c12345 " + a + " " + b + " *.*", kErrorCommand},
      {"a -d1r1 \"" + archive + " " + b + " *.*", kErrorCommand},
      {"l " + a + " extra", kErrorCommand},
      {"t " + a + " -jxfoo", kErrorCommand},
      {"t", kErrorNoArchiveName},
  };
  for (const Case& c : cases) {
    command_test::Outcome o = RunLine(c.line);
    EXPECT_EQ(o.code, c.code) << c.line << "\n" << o.output;
    EXPECT_FALSE(o.output.empty()) << c.line;
  }
  EXPECT_FALSE(command_test::Exists(archive));
  EXPECT_TRUE(command_test::WorkFiles(store).empty());
}

TEST_F(BadCommandLine, AWordInThePatternPlaceIsAPatternEvenWithADash) {
  ASSERT_TRUE(command_test::WriteText(src + "/-jxname", "data"));
  ASSERT_TRUE(command_test::WriteText(src + "/other", "data"));
  // Read as an exclusion, -jx* would leave the line without a pattern and it would fail. As a
  // pattern it picks -jxname and passes over other.
  command_test::Outcome o = RunLine("a \"" + archive + "\" \"" + src + "\\\" -jx*");
  ASSERT_EQ(o.code, 0) << o.output;
  o = RunLine("l \"" + archive + "\"");
  EXPECT_NE(o.output.find("-jxname"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("other"), std::string::npos) << o.output;
}

TEST_F(BadCommandLine, RandomLinesNeverCrashAndGiveOnlyKnownCodes) {
  ASSERT_TRUE(command_test::WriteText(src + "/f.txt", command_test::SampleText(1, 50)));
  std::filesystem::path saved = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back after the loop. The checks
  // inside are EXPECT, since a failing ASSERT would return before that.
  std::filesystem::current_path(root);  // relative names the lines invent land in the scratch
  const std::string pieces[] = {"a",
                                "u",
                                "x",
                                "l",
                                "t",
                                "A",
                                "-d1r1",
                                "-c1",
                                "-d1",
                                "-o5",
                                "-o7",
                                "-r0",
                                "-t1",
                                "-",
                                "-z9",
                                "\"",
                                "\"\"",
                                " ",
                                "*.*",
                                "?",
                                "-jx",
                                "-jx" + src + "/f.txt",
                                "\"" + archive + "\"",
                                "\"" + src + "\\\"",
                                "dst",
                                "\xFF",
                                "\x83",
                                "\\",
                                "\t"};
  // The fixed seed repeats the same lines on every run. The remainder is used instead of a library
  // distribution, whose results may differ between implementations.
  std::mt19937 random(12345);
  for (int i = 0; i < 400; ++i) {
    std::string line;
    int words = static_cast<int>(random() % 8);
    for (int w = 0; w < words; ++w) {
      line += pieces[random() % (sizeof pieces / sizeof pieces[0])];
      // About one piece in three gets no blank, so neighbours run together: "a" and "-d1r1" may
      // become "a-d1r1".
      if (random() % 3 != 0)
        line += ' ';
    }
    command_test::Outcome o = RunLine(line);
    EXPECT_TRUE(o.code == 0 || o.code >= 0x8000) << line << " -> " << o.code;
  }
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace lzh
