// "l" hands its listing over as it reads the members, in bounded pieces, when the caller asks.

#include <gtest/gtest.h>

#include "archiver/tests/command_test_support.h"
#include "archiver/tests/member_builder.h"

namespace lzh {
namespace {

using namespace command_test;

class ListCommand : public ::testing::Test, public CommandFixtureBase {};

TEST_F(ListCommand, AListingComesInBoundedPiecesAndAddsUpToTheWhole) {
  std::vector<test::StoredFile> files;
  for (int i = 0; i < 4000; ++i)
    files.push_back({1, "member-" + std::to_string(i) + ".txt", "x", 'M', {}});
  ASSERT_TRUE(test::WriteWholeFile(archive, test::MakeArchive(files)));
  std::string line = "l \"" + archive + "\"";

  std::string whole;
  ASSERT_EQ(RunCommand(line, NativeFileSystem(), CommandOptions(), whole), 0) << whole;
  ASSERT_GT(whole.size(), 4 * kOutputPiece);

  std::vector<std::string> pieces;
  CommandOptions options;
  options.on_output = [&pieces](const std::string& piece) { pieces.push_back(piece); };
  std::string rest;
  ASSERT_EQ(RunCommand(line, NativeFileSystem(), options, rest), 0) << rest;
  ASSERT_GT(pieces.size(), 3u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LT(piece.size(), kOutputPiece + 256);  // a piece ends with the line that filled it
    joined += piece;
  }
  EXPECT_LT(rest.size(), kOutputPiece + 256);
  EXPECT_EQ(joined + rest, whole);
}

// A folder is listed with one slash after its name, however its path was stored.
TEST_F(ListCommand, AFolderIsListedWithOneSlash) {
  std::filesystem::create_directories(src + "/sub/deeper");
  ASSERT_TRUE(WriteText(src + "/sub/deeper/f.txt", "f"));
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  Outcome o = RunLine("l \"" + archive + "\"");
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(o.output.find("  sub/\n"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("  sub/deeper/\n"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("  sub/deeper/f.txt\n"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("//"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace lzh
