// Archives written by the library against independent readers, run from the outside: lhasa
// (`lhasa`), 7-Zip (`7z`) and libarchive (`bsdtar`). Each must test the archive clean and extract
// every file byte-identical. A reader that is not installed is skipped.
//
// Names come out differently from each reader in a UTF-8 locale, so the expected local name is
// derived per reader: lhasa keeps the bytes as they are, 7-Zip keeps them too but splits on every
// 0x5C (also inside Shift_JIS characters), bsdtar converts from code page 932 as ext 0x46 says.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"
#include "archiver/tests/writer_test_tree.h"
#include "archiver/tests/test_support.h"

namespace lzh {
namespace {

using test::TreeItem;

enum class Peer { kLhasa, k7Zip, kBsdtar };
const Peer kPeers[] = {Peer::kLhasa, Peer::k7Zip, Peer::kBsdtar};

const char* Program(Peer p) {
  switch (p) {
    case Peer::kLhasa:
      return "lhasa";
    case Peer::k7Zip:
      return "7z";
    case Peer::kBsdtar:
      return "bsdtar";
  }
  return "";
}

bool Installed(Peer p) {
  return test::HaveTool(Program(p));
}

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// Runs a shell command in the C.UTF-8 locale; on failure returns its output for the message.
bool Run(const std::string& command, const std::string& log, std::string& output) {
  std::string full = "LC_ALL=C.UTF-8 " + command + " >" + Quote(log) + " 2>&1";
  int status = std::system(full.c_str());
  std::vector<uint8_t> bytes = test::ReadBytes(log);
  output.assign(bytes.begin(), bytes.end());
  return status == 0;
}

std::string TestCommand(Peer p, const std::string& archive) {
  switch (p) {
    case Peer::kLhasa:
      return "lhasa tq " + Quote(archive);
    case Peer::k7Zip:
      return "7z t " + Quote(archive);
    case Peer::kBsdtar:
      return "bsdtar -tf " + Quote(archive);
  }
  return "false";
}

std::string ExtractCommand(Peer p, const std::string& archive, const std::string& into) {
  switch (p) {
    case Peer::kLhasa:
      return "cd " + Quote(into) + " && lhasa xq " + Quote(archive);
    case Peer::k7Zip:
      return "7z x -y -o" + Quote(into) + " " + Quote(archive);
    case Peer::kBsdtar:
      return "bsdtar -xf " + Quote(archive) + " -C " + Quote(into);
  }
  return "false";
}

std::string Cp932ToUtf8(const std::string& s) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return s;
  std::string in = s;
  std::vector<char> out(s.size() * 3 + 1);
  char* from = in.data();
  char* to = out.data();
  size_t from_left = in.size(), to_left = out.size();
  size_t r = iconv(cd, &from, &from_left, &to, &to_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1))
    return s;
  return std::string(out.data(), to);
}

// Where a reader puts the member whose local path (Shift_JIS, '/') is given.
std::string ExtractedName(Peer p, const std::string& local) {
  switch (p) {
    case Peer::kLhasa:
      return local;
    case Peer::k7Zip: {
      std::string split = local;
      for (char& c : split) {
        if (c == '\\')
          c = '/';
      }
      return split;
    }
    case Peer::kBsdtar:
      return Cp932ToUtf8(local);
  }
  return local;
}

// Tests and extracts the archive with each installed reader and compares what came out.
void CheckWithPeers(const std::string& archive, const std::vector<TreeItem>& tree,
                    const test::TempFolder& temp) {
  int checked = 0;
  for (Peer p : kPeers) {
    if (!Installed(p))
      continue;
    ++checked;
    SCOPED_TRACE(Program(p));
    std::string output, log = temp / "peer.log";
    EXPECT_TRUE(Run(TestCommand(p, archive), log, output)) << output;
    std::string into = temp / (std::string("x-") + Program(p));
    std::filesystem::create_directories(into);
    ASSERT_TRUE(Run(ExtractCommand(p, archive, into), log, output)) << output;

    std::set<std::string> expected_files, found_files;
    for (const TreeItem& item : tree) {
      std::string path = into + "/" + ExtractedName(p, item.local);
      SCOPED_TRACE(path);
      if (item.is_directory) {
        EXPECT_TRUE(std::filesystem::is_directory(path));
        continue;
      }
      expected_files.insert(path);
      EXPECT_TRUE(test::ReadBytes(path) == item.data) << "contents differ";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(into)) {
      if (entry.is_regular_file())
        found_files.insert(entry.path().string());
    }
    EXPECT_EQ(found_files, expected_files);
    std::filesystem::remove_all(into);
  }
  if (checked == 0)
    GTEST_SKIP() << "none of lhasa, 7z, bsdtar is installed";
}

void WriteAndCheck(const std::vector<TreeItem>& tree, Method method, int threads) {
  test::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string source = temp / "src";
  ASSERT_TRUE(test::Materialize(tree, source));
  std::string archive = temp / "out.lzh";
  FILE* out = std::fopen(archive.c_str(), "wb+");
  ASSERT_NE(out, nullptr);
  int result;
  {
    ArchiveWriter writer(out, method, threads);
    test::AddTree(writer, tree, source);
    result = writer.Finish();
  }
  std::fclose(out);
  ASSERT_EQ(result, kOk);
  CheckWithPeers(archive, tree, temp);
}

struct InteropCase {
  const char* name;
  Method method;
  std::vector<TreeItem> tree;
};

void PrintTo(const InteropCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<InteropCase> Cases() {
  std::vector<InteropCase> cases;
  cases.push_back({"lh5", Method::kLh5, test::SmallTree()});
  cases.push_back({"lh6", Method::kLh6, test::SmallTree()});
  cases.push_back({"lh7", Method::kLh7, test::SmallTree()});
  cases.push_back({"stored", Method::kLh0, test::SmallTree()});
  cases.push_back({"only_an_empty_file", Method::kLh5, {{"empty.txt", false, {}}}});
  cases.push_back({"only_a_one_byte_file", Method::kLh7, {{"one.txt", false, {'x'}}}});
  cases.push_back({"only_an_empty_folder", Method::kLh5, {{"folder", true, {}}}});
  cases.push_back({"only_incompressible",
                   Method::kLh7,
                   {{"noise.bin", false, test::Generate(300000, 11, false)}}});
  return cases;
}

class InteropPeers : public ::testing::TestWithParam<InteropCase> {};

TEST_P(InteropPeers, EveryReaderTestsAndExtractsIt) {
  WriteAndCheck(GetParam().tree, GetParam().method, 4);
}

INSTANTIATE_TEST_SUITE_P(Archives, InteropPeers, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<InteropCase>& param) {
                           return std::string(param.param.name);
                         });

// 100 MB of compressible text in one member: several thousand blocks and a long streamed member.
TEST(InteropLarge, HundredMegabyteFile) {
  std::vector<TreeItem> tree = {{"large.txt", false, test::Generate(100000000, 12, true)}};
  WriteAndCheck(tree, Method::kLh5, 0);
}

}  // namespace
}  // namespace lzh
