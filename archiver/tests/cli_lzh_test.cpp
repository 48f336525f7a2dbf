// The `lzh` front end from a shell: the words reach the interpreter unchanged, errors go to stderr
// with their code, and the exit status tells success from failure.

#include <gtest/gtest.h>

#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

#ifdef LZH_TOOL_PATH

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class LzhTool : public ::testing::Test, public CommandFixtureBase {
 protected:
  // Runs the tool with the arguments as the shell reads them (quoted by the caller).
  ToolRun Tool(const std::string& arguments) {
    ToolRun r;
    std::string command = std::string("'") + LZH_TOOL_PATH + "' " + arguments + " >'" + root +
                          "/out' 2>'" + root + "/err'";
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(root + "/out");
    r.err = ReadText(root + "/err");
    return r;
  }
  std::string Q(const std::string& s) { return "'" + s + "'"; }
};

TEST_F(LzhTool, AddsListsTestsAndExtracts) {
  ASSERT_TRUE(WriteText(src + "/a b.txt", SampleText(5, 1000)));
  ASSERT_TRUE(WriteText(src + "/sub/c.txt", "c"));
  ToolRun r = Tool("a -d1r1 -o6 -t2 " + Q(archive) + " " + Q(src + "/") + " '*.*'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(LhaAccepts(archive));

  r = Tool("l " + Q(archive));
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("-lh6-"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a b.txt"), std::string::npos) << r.out;
  EXPECT_EQ(Tool("t " + Q(archive)).status, 0);

  r = Tool("x -c1 " + Q(archive) + " " + Q(dst) + " '*.*'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadText(dst + "/a b.txt"), SampleText(5, 1000));
  EXPECT_EQ(ReadText(dst + "/sub/c.txt"), "c");
}

TEST_F(LzhTool, FailuresGoToStderrWithTheirCode) {
  struct Case {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"q " + Q(archive), "lzh: error 0x801C: "},
      {"a -d1r1", "lzh: error 0x8019: "},
      {"t " + Q(root + "/missing.lzh"), "lzh: error 0x8018: "},
  };
  for (const Case& c : cases) {
    ToolRun r = Tool(c.arguments);
    EXPECT_NE(r.status, 0) << c.arguments;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.arguments << "\n" << r.err;
  }
  EXPECT_NE(Tool("").status, 0);
}

#endif  // LZH_TOOL_PATH

}  // namespace
}  // namespace lzh
