// Extraction of members as other archivers store them: paths from a root, MacBinary files of Mac
// archivers, and a disk that fills up on the way.

#include <gtest/gtest.h>

#include <algorithm>

#include "archiver/command/temp_files.h"
#include "archiver/tests/command_test_support.h"
#include "archiver/tests/member_builder.h"

namespace lzh {
namespace {

using namespace command_test;
using test::MakeArchive;
using test::StoredFile;

// Builds archives by hand from lists of stored files, extracts them and checks what is written,
// refused or unwrapped. Write places each archive in root, and Tree lists everything else below
// root, so a file that escapes dst by a step or two shows up. MacBinary, with Padded and
// XmodemCrc, produces complete MacBinary images to store as member data. The last test needs no
// built archive: it diverts the extractor's work file to a device that is always full.
class MemberExtraction : public ::testing::Test, public CommandFixtureBase {
 protected:
  std::string Write(const std::string& name, const std::vector<StoredFile>& files) {
    std::string path = root + "/" + name;
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string. After a failed write the path is still returned.
    EXPECT_TRUE(test::WriteWholeFile(path, MakeArchive(files)));
    return path;
  }
  // Every path below root, relative to it, sorted; the archives themselves left out.
  std::vector<std::string> Tree() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      std::string name = std::filesystem::relative(e.path(), root).string();
      // The length is tested first: for "src" the position 3 - 4 would wrap around and compare
      // would throw.
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lzh") != 0)
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(MemberExtraction, APathFromARootLandsBelowTheTarget) {
  // Leading separators and a drive are dropped, so "C:\drive\c.txt" lands at drive/c.txt. The
  // third member has its folder in extended header 0x02, where FF is the separator: FF r FF plus
  // the name gives r/in-dir.txt.
  std::string archive_path =
      Write("rooted.lzh", {
                              {0, "\\subdir\\subdir2\\hello.txt", "level 0", 'M', {}},
                              {1, "\\lvl1\\hello.txt", "level 1", 'M', {}},
                              {1, "in-dir.txt", "folder field", 'M', {{0x02, {0xFF, 'r', 0xFF}}}},
                              {0, "/tmp/kelvane-absolute.txt", "unix", 'M', {}},
                              {0, "C:\\drive\\c.txt", "drive", 'M', {}},
                          });
  Outcome o = RunLine(RestoreLine(archive_path, dst, true));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(ReadText(dst + "/subdir/subdir2/hello.txt"), "level 0");
  EXPECT_EQ(ReadText(dst + "/lvl1/hello.txt"), "level 1");
  EXPECT_EQ(ReadText(dst + "/r/in-dir.txt"), "folder field");
  EXPECT_EQ(ReadText(dst + "/tmp/kelvane-absolute.txt"), "unix");
  EXPECT_EQ(ReadText(dst + "/drive/c.txt"), "drive");
  EXPECT_FALSE(Exists("/tmp/kelvane-absolute.txt"));
}

TEST_F(MemberExtraction, AClimbOutIsStillRefusedWhateverTheRoot) {
  std::string archive_path = Write("climb.lzh", {
                                                    {0, "\\..\\up0.txt", "up", 'M', {}},
                                                    {1, "sub\\..\\..\\up1.txt", "up", 'M', {}},
                                                    {0, "C:..\\up2.txt", "up", 'M', {}},
                                                    {1, "inside.txt", "in", 'M', {}},
                                                });
  // The target lies one level below dst, so a file one or two steps up would still be inside root
  // and appear in Tree.
  Outcome o = RunLine(RestoreLine(archive_path, dst + "/target", true));
  EXPECT_EQ(o.code, kErrorHeaderBroken) << o.output;
  EXPECT_NE(o.output.find("refused ('..' or a drive in the path)"), std::string::npos) << o.output;
  EXPECT_EQ(Tree(), (std::vector<std::string>{"dst", "dst/target", "dst/target/inside.txt", "src",
                                              "store"}));
}

// A NUL inside a stored name is a control character like any other: "ab\0cd.txt" is refused, not
// cut short to "ab" (which would overwrite the file there). NULs that only pad the field's end
// are no part of the name.
TEST_F(MemberExtraction, ANulInsideANameIsRefusedAndPaddingIsNot) {
  // The length is given because a string built from the literal alone would end at the NUL: 9
  // bytes here, and 10 characters plus 2 of padding below.
  const std::string nul_inside("ab\0cd.txt", 9);
  const std::string padded("padded.txt\0\0", 12);
  const std::string unicode_nul = {'u', '\0', 0, 0, 'x', 0};  // UTF-16LE "u", NUL, "x"
  // The NUL comes by three routes: the name field of the header, the name in extended header 0x01
  // and the Unicode name in 0x44. The plain names x1 and x2 must not serve as a fallback, which
  // the listing at the end confirms.
  std::string archive_path = Write(
      "nul.lzh",
      {
          {0, nul_inside, "level 0", 'M', {}},
          {1, "x1", "level 1", 'M', {{0x01, {'a', 'b', 0, 'c', 'd'}}}},
          {1, "x2", "unicode", 'M', {{0x44, test::Bytes(unicode_nul.begin(), unicode_nul.end())}}},
          {0, padded, "padded", 'M', {}},
      });
  std::filesystem::create_directories(dst);
  ASSERT_TRUE(WriteText(dst + "/ab", "the user's ab"));
  Outcome o = RunLine(RestoreLine(archive_path, dst, true));
  EXPECT_EQ(o.code, kErrorHeaderBroken) << o.output;
  size_t refusals = 0;
  // Counts the refusals by searching on from one past the last hit; without the step the same hit
  // would be found for ever.
  for (size_t at = 0; (at = o.output.find("refused (control character", at)) != std::string::npos;
       ++at) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 3u) << o.output;
  EXPECT_EQ(ReadText(dst + "/ab"), "the user's ab");
  EXPECT_EQ(ReadText(dst + "/padded.txt"), "padded");
  EXPECT_EQ(Tree(), (std::vector<std::string>{"dst", "dst/ab", "dst/padded.txt", "src", "store"}));
}

// A MacBinary file: header, data fork and resource fork, each padded to 128 bytes. version 1 has
// bytes 99 to 127 zero; version 2 carries its markers and the header CRC.
struct MacFile {
  // The test cases fill these fields by position, so their order must not change: {data, resource,
  // 1, 300} sets the stated length, and the sixth value is bad_crc, which has an effect in version
  // 2 only.
  std::string data_fork, resource_fork;
  int version = 1;
  uint32_t stated_data_length = 0;  // 0: the real one
  int reserved_74 = 0;
  bool bad_crc = false;
};

// CRC-16 with polynomial 0x1021, start value 0, highest bit first. For the single byte 01 the
// register starts at 0100, reaches 8000 after seven shifts, and the eighth pushes the bit out and
// leaves 1021.
uint16_t XmodemCrc(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc = static_cast<uint16_t>(crc ^ (b << 8));
    for (int i = 0; i < 8; ++i)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string Padded(std::string s) {
  // Rounds up to whole blocks: 19 bytes become 128, 128 stay 128, and an empty fork adds no block
  // at all.
  s.resize((s.size() + 127) / 128 * 128, '\0');
  return s;
}

std::string MacBinary(const MacFile& f) {
  std::string h(128, '\0');
  h[1] = 5;
  h.replace(2, 5, "hello");
  h.replace(65, 8, "TEXTttxt");
  auto put32 = [&h](size_t at, uint32_t v) {
    // Highest byte first: 300 is written as 00 00 01 2C.
    for (int i = 0; i < 4; ++i)
      h[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(83, f.stated_data_length != 0 ? f.stated_data_length
                                      : static_cast<uint32_t>(f.data_fork.size()));
  put32(87, static_cast<uint32_t>(f.resource_fork.size()));
  h[74] = static_cast<char>(f.reserved_74);
  if (f.version == 2) {
    h[122] = static_cast<char>(129);
    h[123] = static_cast<char>(129);
    // The CRC covers the first 124 bytes, so every field before it must be set by now. bad_crc
    // flips the lowest bit, which makes the value wrong for certain.
    uint16_t crc = static_cast<uint16_t>(XmodemCrc(h.substr(0, 124)) ^ (f.bad_crc ? 1 : 0));
    h[124] = static_cast<char>(crc >> 8);
    h[125] = static_cast<char>(crc);
  }
  return h + Padded(f.data_fork) + Padded(f.resource_fork);
}

TEST_F(MemberExtraction, AMacBinaryMemberGivesItsDataForkAndANearMissStaysAsItIs) {
  const std::string data = SampleText(7, 10);  // not a multiple of 128 bytes
  const std::string resource = "resource fork bytes";
  // Without padding after the data fork, the test could not show that unwrapping cuts at the
  // stated length.
  ASSERT_NE(data.size() % 128, 0u);
  // Each near miss spoils one thing: the header CRC, the stated length, the reserved byte 74, the
  // system id ('M' instead of 'm') or the overall size. Such a member is no error; it is written
  // with its header and both forks.
  struct Case {
    const char* name;
    std::string stored;
    uint8_t os_id;
    bool unwrapped;
  } cases[] = {
      {"v1.txt", MacBinary({data, resource, 1}), 'm', true},
      {"v2.txt", MacBinary({data, resource, 2}), 'm', true},
      {"no-resource.txt", MacBinary({data, "", 1}), 'm', true},
      {"bad-crc.txt", MacBinary({data, resource, 2, 0, 0, true}), 'm', false},
      {"bad-length.txt", MacBinary({data, resource, 1, 300}), 'm', false},
      {"reserved.txt", MacBinary({data, resource, 1, 0, 1}), 'm', false},
      {"not-mac.txt", MacBinary({data, resource, 1}), 'M', false},
      {"short.txt", "too short to be MacBinary", 'm', false},
  };
  std::vector<StoredFile> files;
  for (const Case& c : cases)
    files.push_back({1, c.name, c.stored, c.os_id, {}});
  std::string archive_path = Write("mac.lzh", files);
  Outcome o = RunLine(RestoreLine(archive_path, dst, true));
  ASSERT_EQ(o.code, 0) << o.output;
  for (const Case& c : cases) {
    std::string got = ReadText(dst + "/" + c.name);
    EXPECT_EQ(got, c.unwrapped ? data : c.stored) << c.name;
  }
  // The stored CRC covers the whole stored data, and still holds.
  EXPECT_EQ(RunLine("t \"" + archive_path + "\"").code, 0);
}

TEST_F(MemberExtraction, AFullDiskIsReportedAsSuch) {
  ASSERT_TRUE(WriteText(src + "/big.txt", SampleText(1, 4000)));
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  HookedFileSystem full;
  // Returning nullptr lets the ordinary open go ahead, so only work files are diverted. /dev/full
  // opens normally on Linux but fails each write for lack of space.
  full.open_hook = [](const std::string& path, const char*) -> FILE* {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return IsWorkFileName(name) ? std::fopen("/dev/full", "wb") : nullptr;
  };
  Outcome o = RunLine(RestoreLine(archive, dst, true), full);
  EXPECT_EQ(o.code, kErrorDiskFullExtract) << o.output;
  EXPECT_FALSE(Exists(dst + "/big.txt"));
}

}  // namespace
}  // namespace lzh
