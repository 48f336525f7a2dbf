// "x" on several threads: the same files, output and code whatever the thread count, damaged
// members among many never placed, and members too large for a worker streamed.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "archiver/tests/build_archive.h"
#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

// Every entry below folder: its contents (folders as "/") and time stamp.
std::map<std::string, std::pair<std::string, int64_t>> Snapshot(const std::string& folder) {
  // A sorted map keyed by relative name makes two snapshots comparable with ==, whatever order the
  // directory iterator returns its entries in.
  std::map<std::string, std::pair<std::string, int64_t>> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    std::string name = std::filesystem::relative(e.path(), folder).string();
    std::string text = e.is_directory() ? "/" : ReadText(e.path().string());
    // A folder's time is recorded as 0 because creating entries in a folder changes it, so two
    // equal runs could otherwise differ. Folder times have their own test below.
    entries[name] = {text, e.is_directory() ? 0 : Mtime(e.path().string())};
  }
  return entries;
}

// RunLine presets options.threads to 2, so the count under test travels in the -t switch. The
// target is written with a trailing backslash before its closing quote, as in the other command
// lines.
Outcome Extract(const std::string& archive, const std::string& target, int threads) {
  return RunLine("x -c1 -t" + std::to_string(threads) + " \"" + archive + "\" \"" + target +
                 "\\\" *.*");
}

// Flips a byte in the middle of the stored data of each member named; false when one is missing.
bool DamageMembers(const std::string& archive, std::initializer_list<const char*> names) {
  // The offsets are read once, before any damage. Flipping bits in place changes no length, so
  // they stay valid for every later name in the list.
  std::vector<StoredMember> members = ReadMembers(archive);
  std::string bytes = ReadText(archive);
  for (const char* name : names) {
    const StoredMember* m = FindMember(members, name);
    // Returning here leaves the archive file untouched, even if earlier names were already changed
    // in the memory copy.
    if (m == nullptr)
      return false;
    // Header offset plus header size is the first data byte, and half the compressed size leads to
    // the middle: offset 1000, header 50 and 400 data bytes give index 1250. The member must have
    // stored data, since with a compressed size of 0 the index already lies past it. XOR with a
    // nonzero value always changes the byte.
    bytes[m->header.header_offset + m->header.header_size + m->header.compressed_size / 2] ^= 0x55;
  }
  return WriteText(archive, bytes);
}

// The fixture creates src and store but not dst, so the first extraction starts without a target
// folder, and remove_all(dst) brings that state back between runs.
class ParallelExtract : public ::testing::Test, public CommandFixtureBase {};

TEST_F(ParallelExtract, TheResultDoesNotDependOnTheThreadCount) {
  std::vector<Item> items;
  for (int i = 0; i < 160; ++i) {
    // The folder follows from i % 5, which is what makes the special items below collide: 11 gives
    // d1/f11.txt, 100 gives d0/f100.txt and 119 gives d4/f119.txt.
    std::string path = "d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".txt";
    // Sizes run from 0 (the first file is empty) to below 30000, wrapping on the way: 75 gives
    // 29775 bytes, 76 gives 172.
    items.push_back({path, test::Generate(static_cast<size_t>(i) * 397 % 30000, i, true)});
    if (i == 70)
      items.push_back({"../escape.txt", test::Generate(100, 1, true)});  // refused
    if (i == 90)
      items.push_back({"d1/f11.txt", test::Generate(5000, 2, true)});  // the later copy wins
    if (i == 100)
      items.push_back({"d0/f100.txt~x", test::Generate(800, 3, true)});  // a name like a temporary
    if (i == 120)
      items.push_back({"d4/f119.txt/inner.txt", test::Generate(50, 4, true)});  // a file's child
  }
  ASSERT_TRUE(BuildArchive(archive, root + "/items", items));

  Outcome first = Extract(archive, dst, 1);
  EXPECT_EQ(first.code, kErrorHeaderBroken) << first.output;
  EXPECT_NE(first.output.find("refused"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("inner.txt"), std::string::npos) << first.output;
  // The snapshot covers root, not just dst, so a member that climbed out through "../" would show
  // up as "escape.txt".
  auto expected = Snapshot(root);
  // count() is used because operator[] would insert the missing key, and the comparisons with
  // later snapshots would then fail.
  EXPECT_EQ(expected.count("escape.txt"), 0u);
  EXPECT_EQ(expected["dst/d1/f11.txt"].first, Text(test::Generate(5000, 2, true)));
  EXPECT_EQ(expected["dst/d0/f100.txt~x"].first, Text(test::Generate(800, 3, true)));
  EXPECT_EQ(expected["dst/d0/f100.txt"].first, Text(test::Generate(100 * 397 % 30000, 100, true)));
  // This pins the stamp to a fixed value. The loop below only compares runs with each other, so it
  // would not notice a stamp that is wrong in the same way each time.
  EXPECT_EQ(expected["dst/d3/f3.txt"].second, 1700000003);
  for (int threads : {2, 8, 0}) {
    // Without this, files left by the previous run could hide ones that the next run fails to
    // write.
    std::filesystem::remove_all(dst);
    Outcome o = Extract(archive, dst, threads);
    EXPECT_EQ(o.code, first.code) << threads << " threads";
    EXPECT_EQ(o.output, first.output) << threads << " threads";
    EXPECT_TRUE(Snapshot(root) == expected) << threads << " threads";
  }
}

TEST_F(ParallelExtract, ADamagedMemberAmongManyIsReportedAndNotPlaced) {
  std::vector<Item> items;
  for (int i = 0; i < 120; ++i)
    items.push_back({"f" + std::to_string(i) + ".txt", test::Generate(12000, i, true)});
  ASSERT_TRUE(BuildArchive(archive, root + "/items", items));
  ASSERT_TRUE(DamageMembers(archive, {"f60.txt"}));

  Outcome one = Extract(archive, dst, 1);
  std::filesystem::remove_all(dst);
  Outcome o = Extract(archive, dst, 8);
  // Which error appears depends on what the changed byte does: the data may no longer decode, or
  // it may decode to the wrong contents and fail the checksum.
  EXPECT_TRUE(o.code == kErrorChecksum || o.code == kErrorHuffman) << o.output;
  EXPECT_EQ(o.code, one.code);
  EXPECT_EQ(o.output, one.output);
  EXPECT_NE(o.output.find("f60.txt"), std::string::npos) << o.output;
  // 120 members less the damaged one.
  EXPECT_NE(o.output.find("119 extracted"), std::string::npos) << o.output;
  EXPECT_FALSE(Exists(dst + "/f60.txt"));
  EXPECT_TRUE(TempFiles(dst).empty());
  // The first and last members, and the two directly beside the damaged one, must come out whole.
  for (int i : {0, 59, 61, 119}) {
    std::string name = "/f" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadText(dst + name), Text(test::Generate(12000, i, true))) << name;
  }
}

TEST_F(ParallelExtract, ExtractReportsDamagedMembersAmongManyAsOneThreadDoes) {
  // More members than are held back for reporting at once, damaged on either side of that
  // bound: the lines and the count come in the archive's order whatever the thread count.
  std::vector<Item> items;
  for (int i = 0; i < 2600; ++i)
    items.push_back({"x" + std::to_string(i) + ".txt", test::Generate(900 + i % 500, i, true)});
  ASSERT_TRUE(BuildArchive(archive, root + "/items", items));
  ASSERT_TRUE(DamageMembers(archive, {"x60.txt", "x1100.txt", "x2500.txt"}));

  Outcome one = Extract(archive, dst, 1);
  EXPECT_TRUE(one.code == kErrorChecksum || one.code == kErrorHuffman) << one.output;
  size_t a = one.output.find("x60.txt"), b = one.output.find("x1100.txt"),
         c = one.output.find("x2500.txt");
  // Checking only the last position is enough: npos is the largest size_t, so if either of the
  // other names were missing, one of the two comparisons below would fail.
  ASSERT_NE(c, std::string::npos) << one.output;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // 2600 members less the three damaged ones.
  EXPECT_NE(one.output.find("2597 extracted"), std::string::npos) << one.output;
  for (int threads : {2, 8, 0}) {
    std::filesystem::remove_all(dst);
    Outcome o = Extract(archive, dst, threads);
    EXPECT_EQ(o.code, one.code) << threads << " threads";
    EXPECT_EQ(o.output, one.output) << threads << " threads";
    EXPECT_FALSE(Exists(dst + "/x1100.txt")) << threads << " threads";
    EXPECT_TRUE(TempFiles(dst).empty()) << threads << " threads";
  }
}

TEST_F(ParallelExtract, FoldersGetTheirStoredTimesAfterTheirFiles) {
  // Folders within folders, each with files: a folder's time is set once nothing more goes in.
  for (int i = 0; i < 60; ++i) {
    // The two remainders always share their parity, so d0 holds only e0 and e2, and d1 only e1 and
    // e3. That makes 12 inner folders with five files each, inside six outer ones.
    std::string folder = src + "/d" + std::to_string(i % 6) + "/e" + std::to_string(i % 4);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteText(folder + "/f" + std::to_string(i) + ".txt", std::string(i * 50, 'k')));
  }
  std::vector<std::string> folders;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (e.is_directory())
      folders.push_back(std::filesystem::relative(e.path(), src).string());
  }
  // Stamping waits until every file is written, since adding an entry would reset its folder's
  // time. The stamps lie an hour apart (index 2 gets 1600007200), so a time given to the wrong
  // folder is noticed.
  for (size_t i = 0; i < folders.size(); ++i)
    SetMtime(src + "/" + folders[i], 1600000000 + static_cast<int64_t>(i) * 3600);
  ASSERT_EQ(RunLine("a -d1r1 \"" + archive + "\" \"" + src + "\\\" *.*").code, 0);
  for (int threads : {1, 8}) {
    std::filesystem::remove_all(dst);
    Outcome o = Extract(archive, dst, threads);
    ASSERT_EQ(o.code, 0) << o.output;
    // Mtime returns -1 for a path that does not exist, so a folder missing from dst fails here
    // too.
    for (const std::string& folder : folders)
      EXPECT_EQ(Mtime(dst + "/" + folder), Mtime(src + "/" + folder)) << folder << ", " << threads;
  }
}

TEST_F(ParallelExtract, MembersTooLargeForAWorkerStreamThroughInOrder) {
  std::vector<Item> items = {
      {"small1.txt", test::Generate(3000, 1, true)},
      {"big.bin", test::Generate(20 << 20, 2, false)},  // stored: 20 MB of data in the archive
      {"small2.txt", test::Generate(3000, 3, true)},
      {"long.txt", test::Generate(12 << 20, 4, true)},  // a small member that decodes to 12 MB
      {"small3.txt", test::Generate(3000, 5, true)},
  };
  ASSERT_TRUE(BuildArchive(archive, root + "/items", items));
  Outcome o = Extract(archive, dst, 4);
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(o.output.find("5 extracted"), std::string::npos) << o.output;
  // The contents are compared byte for byte, as the count in the output alone would not reveal
  // mixed-up or cut-off data.
  for (const Item& item : items)
    EXPECT_TRUE(test::ReadBytes(dst + "/" + item.path) == item.data) << item.path;
}

TEST_F(ParallelExtract, TestReportsDamagedMembersAmongManyAsOneThreadDoes) {
  // More members than are held back for reporting at once, two of them damaged on either side
  // of that bound.
  std::vector<Item> items;
  for (int i = 0; i < 1300; ++i)
    items.push_back({"t" + std::to_string(i) + ".txt", test::Generate(1500 + i % 700, i, true)});
  ASSERT_TRUE(BuildArchive(archive, root + "/items", items));
  ASSERT_TRUE(DamageMembers(archive, {"t60.txt", "t1200.txt"}));

  Outcome one = RunLine("t -t1 \"" + archive + "\"");
  EXPECT_TRUE(one.code == kErrorChecksum || one.code == kErrorHuffman) << one.output;
  EXPECT_NE(one.output.find("t60.txt: "), std::string::npos) << one.output;
  EXPECT_NE(one.output.find("t1200.txt: "), std::string::npos) << one.output;
  // The colon and space tie each search to a line that reports on that member, and the positions
  // show that the reports follow the archive's order.
  EXPECT_LT(one.output.find("t60.txt: "), one.output.find("t1200.txt: ")) << one.output;
  // Unlike the "extracted" count in the tests above, this total includes the damaged members.
  EXPECT_NE(one.output.find("1300 files tested, errors found"), std::string::npos) << one.output;
  // No cleanup is needed between these runs, because the command is given no target folder.
  for (int threads : {2, 8, 0}) {
    Outcome o = RunLine("t -t" + std::to_string(threads) + " \"" + archive + "\"");
    EXPECT_EQ(o.code, one.code) << threads << " threads";
    EXPECT_EQ(o.output, one.output) << threads << " threads";
  }
}

}  // namespace
}  // namespace lzh
