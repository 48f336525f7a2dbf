// Level-2 headers built by the writer: they parse back with the same fields, and their layout
// follows what the readers we care about need (byte 19, OS id, record order, header CRC).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/codec/crc16.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"
#include "archiver/tests/writer_test_tree.h"

namespace lzh {
namespace {

// Builds level-2 headers for made-up members and checks them two ways: Parse hands the bytes to
// the archive reader and the fields are compared, while U16, U32 and Records pick the raw bytes
// apart without the reader. The second way can catch a mistake that writer and reader share. No
// file is compressed here; sizes and CRCs are plain arguments. Each test builds its own headers,
// so no state or order links them.
struct Record {
  uint8_t type;
  std::vector<uint8_t> data;
};

// Reads the low byte first: A4 03 gives 0x03A4, which is 932. There is no bounds check, so at + 1
// must lie inside h.
uint16_t U16(const std::vector<uint8_t>& h, size_t at) {
  return static_cast<uint16_t>(h[at] | h[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& h, size_t at) {
  return U16(h, at) | static_cast<uint32_t>(U16(h, at + 2)) << 16;
}

// Walks the extended-header chain of a level-2 header by its size fields.
std::vector<Record> Records(const std::vector<uint8_t>& h) {
  std::vector<Record> records;
  size_t at = 26;
  size_t size = U16(h, 24);
  // A size counts the type byte, the data and the two bytes of the next size, so 3 is the least
  // and the data takes size - 3 bytes. The code page record at 26 has 4 data bytes and size 7: the
  // next size sits at 31 and the next record starts at 33.
  while (size != 0 && at + size <= h.size() && size >= 3) {
    records.push_back({h[at], std::vector<uint8_t>(h.begin() + at + 1, h.begin() + at + size - 2)});
    at += size;
    size = U16(h, at - 2);
  }
  EXPECT_EQ(at, h.size()) << "the chain must end exactly at the total size";
  return records;
}

const Record* Find(const std::vector<Record>& records, uint8_t type) {
  for (const Record& r : records) {
    if (r.type == type)
      return &r;
  }
  return nullptr;
}

MemberHeader Parse(const std::vector<uint8_t>& header) {
  MemberHeader m;
  // Starts as true so that the check below proves the reader cleared it.
  bool end = true;
  MemorySource in(header.data(), header.size());
  EXPECT_EQ(ReadMemberHeader(in, m, end), kOk);
  EXPECT_FALSE(end);
  return m;
}

NewMember File(const std::string& path, uint64_t size) {
  NewMember m;
  m.path = path;
  m.size = size;
  m.mtime = 1700000000;
  return m;
}

struct RoundTripCase {
  const char* label;
  NewMember member;
  Method method;
  uint64_t compressed;
  uint16_t crc;
};

std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  cases.push_back({"plain file", File("readme.txt", 1000), Method::kLh5, 400, 0x1234});
  // The literal is split after each 0xFF because b and c are hex digits and would otherwise be
  // read as part of the escape.
  cases.push_back({"nested",
                   File("a\xFF"
                        "b\xFF"
                        "c.bin",
                        70000),
                   Method::kLh7, 65000, 0xBEEF});
  NewMember hidden = File("hidden.sys", 10);
  hidden.attributes = 0x27;
  // Filetimes count 100-nanosecond units, so 1234567 is about 0.12 seconds, a fraction that whole
  // Unix seconds cannot hold; getting it back shows that the full value is stored.
  hidden.creation_filetime = FiletimeFromUnix(1600000000) + 1234567;
  hidden.write_filetime = FiletimeFromUnix(1700000000) + 7654321;
  hidden.access_filetime = FiletimeFromUnix(1700000100);
  cases.push_back({"attributes and filetimes", hidden, Method::kLh0, 10, 0x0101});
  NewMember folder = File(LZH_TEST_SHIRYO "\xFFsub", 0);
  folder.is_directory = true;
  folder.attributes = 0x10;
  cases.push_back({"directory", folder, Method::kLhd, 0, 0});
  cases.push_back({"shift_jis", File(LZH_TEST_SHIRYO "\xFF" LZH_TEST_HYOJI_SOFT ".txt", 5000),
                   Method::kLh6, 2100, 0x5C5C});
  NewMember wide = File("dir\xFF?.txt", 5);
  wide.unicode_path = u"dir\\\u00E9\u4E00.txt";
  cases.push_back({"unicode path", wide, Method::kLh0, 5, 0x7777});
  return cases;
}

TEST(WriterHeader, ParsesBackWithTheSameFields) {
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> h = BuildLevel2Header(c.member, c.method, c.compressed, c.crc);
    ASSERT_FALSE(h.empty());
    MemberHeader m = Parse(h);
    EXPECT_EQ(m.level, 2);
    EXPECT_EQ(m.method, c.member.is_directory ? Method::kLhd : c.method);
    EXPECT_EQ(m.is_directory, c.member.is_directory);
    EXPECT_EQ(m.compressed_size, c.compressed);
    EXPECT_EQ(m.original_size, c.member.size);
    EXPECT_EQ(m.crc, c.crc);
    EXPECT_EQ(m.os_id, 'M');
    EXPECT_EQ(m.path, c.member.path);
    EXPECT_EQ(m.unicode_path, c.member.unicode_path);
    EXPECT_EQ(m.code_page, 932u);
    EXPECT_EQ(m.attributes, c.member.attributes);
    EXPECT_EQ(m.mtime,
              c.member.write_filetime ? UnixFromFiletime(c.member.write_filetime) : c.member.mtime);
    uint64_t from_mtime = FiletimeFromUnix(c.member.mtime);
    EXPECT_EQ(m.write_filetime, c.member.write_filetime ? c.member.write_filetime : from_mtime);
    EXPECT_EQ(m.creation_filetime,
              c.member.creation_filetime ? c.member.creation_filetime : from_mtime);
    EXPECT_EQ(m.header_size, h.size());
  }
}

TEST(WriterHeader, LayoutIsWhatTheReadersNeed) {
  NewMember m = File(LZH_TEST_SHIRYO "\xFF" LZH_TEST_HYOJI_SOFT ".txt", 5000);
  std::vector<uint8_t> h = BuildLevel2Header(m, Method::kLh5, 2000, 0xABCD);
  EXPECT_EQ(U16(h, 0), h.size());
  EXPECT_EQ(std::string(h.begin() + 2, h.begin() + 7), "-lh5-");
  EXPECT_EQ(h[19], 0x20);
  EXPECT_EQ(h[20], 2);
  EXPECT_EQ(h[23], 'M');
  EXPECT_EQ(U32(h, 15), 1700000000u);

  std::vector<Record> records = Records(h);
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records.front().type, 0x46);
  EXPECT_EQ(records.front().data, (std::vector<uint8_t>{0xA4, 0x03, 0, 0}));  // 932
  EXPECT_EQ(records.back().type, 0x00);
  EXPECT_EQ(records.back().data.size(), 3u);  // CRC and one information byte
  EXPECT_EQ(Find(records, 0x40), nullptr) << "0x20 is the default attribute";
  EXPECT_EQ(Find(records, 0x42), nullptr);
  EXPECT_EQ(Find(records, 0x44), nullptr);

  // The 0x5C trail bytes of 表 and ソ stay inside the name; folders are split on 0xFF only.
  std::string name = LZH_TEST_HYOJI_SOFT ".txt", folder = LZH_TEST_SHIRYO;
  // Checks the test name itself: without a 0x5C byte in it, the comparison below would prove
  // nothing about trail bytes.
  ASSERT_NE(name.find('\x5C'), std::string::npos);
  EXPECT_EQ(Find(records, 0x01)->data, std::vector<uint8_t>(name.begin(), name.end()));
  std::vector<uint8_t> dir(folder.begin(), folder.end());
  dir.push_back(0xFF);
  EXPECT_EQ(Find(records, 0x02)->data, dir);

  // The stored CRC is taken over the whole header with its own two bytes at zero, so a copy is
  // cleared and h keeps the value to compare.
  std::vector<uint8_t> zeroed = h;
  size_t crc_at = h.size() - 5;  // type 0x00, CRC, info byte, final next size
  zeroed[crc_at] = zeroed[crc_at + 1] = 0;
  EXPECT_EQ(U16(h, crc_at), Crc16(zeroed.data(), zeroed.size()));
}

TEST(WriterHeader, DirectoryEntryHasNoDataAndAnEmptyName) {
  NewMember m = File("top\xFFinner", 123);  // a size on a folder is ignored
  m.is_directory = true;
  // The directory flag outranks the arguments: kLh5, 99 and 0x1111 go in, and -lhd- with zeros
  // must come out.
  std::vector<uint8_t> h = BuildLevel2Header(m, Method::kLh5, 99, 0x1111);
  EXPECT_EQ(std::string(h.begin() + 2, h.begin() + 7), "-lhd-");
  EXPECT_EQ(U32(h, 7), 0u);
  EXPECT_EQ(U32(h, 11), 0u);
  EXPECT_EQ(U16(h, 21), 0);
  std::vector<Record> records = Records(h);
  EXPECT_TRUE(Find(records, 0x01)->data.empty());
  std::vector<uint8_t> dir = {'t', 'o', 'p', 0xFF, 'i', 'n', 'n', 'e', 'r', 0xFF};
  EXPECT_EQ(Find(records, 0x02)->data, dir);
  // Nothing above sets attributes, so the writer must supply the directory bit 0x10 by itself.
  EXPECT_EQ(Find(records, 0x40)->data, (std::vector<uint8_t>{0x10, 0x00}));
}

TEST(WriterHeader, TotalSizeNeverEndsInAZeroByte) {
  // Name lengths around one 256-byte step: exactly one of them lands on a multiple of 256.
  int enlarged = 0;
  for (size_t length = 100; length < 400; ++length) {
    NewMember m = File(std::string(length, 'n'), 100);
    std::vector<uint8_t> h = BuildLevel2Header(m, Method::kLh5, 50, 0x4242);
    // The first byte is the low byte of the total size, zero at each multiple of 256, and LZH
    // readers take a zero there for the end of the archive.
    ASSERT_NE(h[0], 0) << length;
    std::vector<Record> records = Records(h);
    // The usual count is 3. A total that would be 512 gets a fourth byte and becomes 513, so the
    // total less one is the multiple of 256.
    if (records.back().data.size() == 4) {
      ++enlarged;
      EXPECT_EQ((h.size() - 1) & 0xFF, 0u) << "one more information byte, no padding";
      MemberHeader parsed = Parse(h);
      EXPECT_EQ(parsed.path, m.path);
      EXPECT_EQ(parsed.header_size, h.size());
    }
  }
  EXPECT_GE(enlarged, 1);
}

TEST(WriterHeader, SizesAbove4GiBGoInto0x42) {
  // In hex the two sizes are 0x140000123 and 0x10000004D. The 32-bit fields keep the low halves,
  // 0x40000123 and 77, so the full values must come from the 0x42 record.
  const uint64_t original = 5ull << 30 | 0x123;
  const uint64_t compressed = (4ull << 30) + 77;
  NewMember m = File("huge.bin", original);
  std::vector<uint8_t> h = BuildLevel2Header(m, Method::kLh7, compressed, 0x9999);
  std::vector<Record> records = Records(h);
  const Record* sizes = Find(records, 0x42);
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(sizes->data.size(), 16u);
  EXPECT_EQ(U32(h, 7), static_cast<uint32_t>(compressed));
  EXPECT_EQ(U32(h, 11), static_cast<uint32_t>(original));
  MemberHeader parsed = Parse(h);
  EXPECT_EQ(parsed.original_size, original);
  EXPECT_EQ(parsed.compressed_size, compressed);

  // The length depends only on the original size, so a placeholder can be written first.
  EXPECT_EQ(BuildLevel2Header(m, Method::kLh0, original, 0).size(), h.size());
  // 0xFFFFFFFF is the largest size a 32-bit field holds, so no 0x42 record is due yet.
  EXPECT_EQ(
      Find(Records(BuildLevel2Header(File("big", 0xFFFFFFFF), Method::kLh0, 0xFFFFFFFF, 0)), 0x42),
      nullptr);
}

// The total size is a 16-bit field, so a header ends at 65535 bytes: a 70000-byte name cannot fit
// and yields an empty vector, while 60000 leaves room for the other records.
TEST(WriterHeader, PathsTooLongForAHeaderGiveNothing) {
  EXPECT_TRUE(BuildLevel2Header(File(std::string(70000, 'x'), 1), Method::kLh0, 1, 0).empty());
  EXPECT_FALSE(BuildLevel2Header(File(std::string(60000, 'x'), 1), Method::kLh0, 1, 0).empty());
}

}  // namespace
}  // namespace lzh
