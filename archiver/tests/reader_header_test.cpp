// Member headers built by hand: every level, the extended headers that carry names, times and
// sizes, and a table of broken headers, one per bound the parser checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/codec/crc16.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"
#include "archiver/tests/test_support.h"

namespace lzh {
namespace {

using Bytes = std::vector<uint8_t>;

// One extended header without its size. Each size field stands before the header it announces, in
// the base header or at the end of the previous one, so the builders write it.
struct Ext {
  uint8_t type;
  Bytes data;
};

using test::Put16;
using test::Put32;
using test::Put64;
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Writes the fields all levels share. The caller must have pushed the first two bytes already,
// which puts the method at 2, packed size at 7, original size at 11 and time at 15; the
// broken-header cases rely on these offsets. Levels 0 and 1 pass an MS-DOS time, levels 2 and 3
// Unix seconds.
void PutBase(Bytes& h, const char* method, uint32_t packed, uint32_t size, uint32_t time) {
  h.insert(h.end(), method, method + 5);
  Put32(h, packed);
  Put32(h, size);
  Put32(h, time);
}

// The size byte h[0] leaves out itself and the checksum, so the sum runs over bytes 2 to h[0] + 1.
// Set h[0] first, and to no more than h.size() - 2, or the loop reads past the vector.
void FixChecksum(Bytes& h) {
  unsigned sum = 0;
  for (size_t i = 2; i < size_t{h[0]} + 2; ++i)
    sum += h[i];
  h[1] = static_cast<uint8_t>(sum);
}

Bytes Level0(const std::string& name, const Bytes& area = {}, uint8_t attribute = 0x20) {
  Bytes h = {0, 0};
  PutBase(h, "-lh0-", 0, 0, 0x50210000);  // 2020-01-01 00:00:00 local
  h.push_back(attribute);
  h.push_back(0);
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  Put16(h, 0);
  h.insert(h.end(), area.begin(), area.end());
  // One byte holds the size, so the whole header can be at most 257 bytes; a longer name or area
  // would wrap it.
  h[0] = static_cast<uint8_t>(h.size() - 2);
  FixChecksum(h);
  return h;
}

// Level 1 with the data size given; the skip size adds the extended headers.
Bytes Level1(const std::string& name, const std::vector<Ext>& exts, uint32_t data = 0) {
  uint32_t ext_total = 0;
  for (const Ext& e : exts)
    ext_total += static_cast<uint32_t>(e.data.size() + 3);
  Bytes h = {0, 0};
  // At level 1 the packed field is a skip size that counts the extended headers too: 7 data bytes
  // and 24 of extended headers are stored as 31.
  PutBase(h, "-lh0-", data + ext_total, data, 0x50210000);
  h.push_back(0x20);
  h.push_back(1);
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  Put16(h, 0);
  h.push_back('M');
  // An extended size counts the type byte, the data and the two-byte size that follows, hence + 3.
  // Zero ends the chain.
  Put16(h, exts.empty() ? 0 : static_cast<uint32_t>(exts[0].data.size() + 3));
  h[0] = static_cast<uint8_t>(h.size() - 2);
  FixChecksum(h);
  for (size_t i = 0; i < exts.size(); ++i) {
    h.push_back(exts[i].type);
    h.insert(h.end(), exts[i].data.begin(), exts[i].data.end());
    Put16(h, i + 1 < exts.size() ? static_cast<uint32_t>(exts[i + 1].data.size() + 3) : 0);
  }
  return h;
}

// Level 2 (or 3 with wide = true) with a correct ext 0x00 CRC when with_crc.
Bytes Level23(std::vector<Ext> exts, bool with_crc, bool wide = false) {
  size_t crc_at = 0;
  // The CRC header goes first with a zero value. exts is a copy, so the caller's list stays as it
  // was.
  if (with_crc)
    exts.insert(exts.begin(), Ext{0x00, {0, 0}});
  unsigned w = wide ? 4 : 2;
  Bytes h;
  Put16(h, wide ? 4 : 0);
  PutBase(h, "-lh0-", 0, 0, 1600000000);
  h.push_back(0x20);
  h.push_back(wide ? 3 : 2);
  Put16(h, 0);
  h.push_back('M');
  if (wide)
    Put32(h, 0);
  auto put_size = [&](size_t n) {
    wide ? Put32(h, static_cast<uint32_t>(n)) : Put16(h, static_cast<uint32_t>(n));
  };
  // At level 3 the size fields are four bytes wide, so a one-byte name gives 1 + 1 + 4 = 6,
  // against 4 at level 2.
  put_size(exts.empty() ? 0 : exts[0].data.size() + 1 + w);
  for (size_t i = 0; i < exts.size(); ++i) {
    h.push_back(exts[i].type);
    if (i == 0 && with_crc)
      crc_at = h.size();
    h.insert(h.end(), exts[i].data.begin(), exts[i].data.end());
    put_size(i + 1 < exts.size() ? exts[i + 1].data.size() + 1 + w : 0);
  }
  // The total size is known only now. Level 3 keeps it in four bytes at 24, of which the upper two
  // stay zero, so headers built here must stay below 64 KiB.
  if (wide) {
    h[24] = static_cast<uint8_t>(h.size());
    h[25] = static_cast<uint8_t>(h.size() >> 8);
  } else {
    h[0] = static_cast<uint8_t>(h.size());
    h[1] = static_cast<uint8_t>(h.size() >> 8);
  }
  // The CRC covers the whole header with its own field still zero, so it has to come after the
  // total size and be stored last.
  if (with_crc) {
    uint16_t crc = Crc16(h.data(), h.size());
    h[crc_at] = static_cast<uint8_t>(crc);
    h[crc_at + 1] = static_cast<uint8_t>(crc >> 8);
  }
  return h;
}

// Returns the reader's result, or -1 for a clean end with no member, so that a test can tell the
// end from a parsed header.
int Parse(const Bytes& bytes, MemberHeader& m) {
  MemorySource in(bytes.data(), bytes.size());
  bool end = false;
  int r = ReadMemberHeader(in, m, end);
  if (r == kOk && end)
    return -1;
  return r;
}

std::string Path(const char* s) {
  std::string p = s;
  for (char& c : p) {
    if (c == '/')
      c = kPathSeparator;
  }
  return p;
}

TEST(ReaderHeaderTest, Level0SplitsShiftJisAware) {
  // "表" is 95 5C: its trail byte is no separator.
  MemberHeader m;
  ASSERT_EQ(Parse(Level0("dir\\\x95\x5C.txt"), m), kOk);
  EXPECT_EQ(m.path, Path("dir/\x95\x5C.txt"));
  EXPECT_FALSE(m.absolute);
  // The drive prefix and the trailing separator are dropped, and both kinds of slash split the
  // path.
  ASSERT_EQ(Parse(Level0("C:\\x/y\\"), m), kOk);
  EXPECT_EQ(m.path, Path("x/y"));
  EXPECT_TRUE(m.absolute);
  // The leading separator only sets the flag; ".." stays in the path for the caller to judge.
  ASSERT_EQ(Parse(Level0("\\..\\up"), m), kOk);
  EXPECT_EQ(m.path, Path("../up"));
  EXPECT_TRUE(m.absolute);
}

TEST(ReaderHeaderTest, Level0UnixAreaGivesTimeAndMode) {
  // The area follows the CRC field: 'U', a zero byte, a 32-bit time and three 16-bit values. Its
  // time is expected to win over the MS-DOS time in the base header.
  Bytes area = {'U', 0};
  Put32(area, 1234567890);
  Put16(area, 0100644);
  Put16(area, 1000);
  Put16(area, 1000);
  MemberHeader m;
  ASSERT_EQ(Parse(Level0("a.txt", area), m), kOk);
  EXPECT_EQ(m.mtime, 1234567890);
  EXPECT_EQ(m.os_id, 'U');
}

TEST(ReaderHeaderTest, Level1ExtendedHeaders) {
  Bytes attr;
  Put16(attr, 0x21);
  Bytes mtime;
  Put32(mtime, 1500000000);
  // 0xFF separates folders here. The literal is split because 'd' is a hex digit and would be
  // taken into the \xFF escape.
  Bytes h = Level1("file.txt",
                   {{0x02, Text("sub\xFF"
                                "deep\xFF")},
                    {0x40, attr},
                    {0x54, mtime}},
                   7);
  MemberHeader m;
  ASSERT_EQ(Parse(h, m), kOk);
  EXPECT_EQ(m.path, Path("sub/deep/file.txt"));
  EXPECT_EQ(m.attributes, 0x21);
  EXPECT_EQ(m.compressed_size, 7u);
  EXPECT_EQ(m.mtime, 1500000000);  // 0x54 before the MS-DOS time
  EXPECT_EQ(m.header_size, h.size());
}

TEST(ReaderHeaderTest, Level2NamesTimesAndSizes) {
  Bytes filetime;
  // Of the three times the second is the one expected in mtime; the different values show which
  // was taken.
  Put64(filetime, FiletimeFromUnix(1700000000) + 1);
  Put64(filetime, FiletimeFromUnix(1700000100));
  Put64(filetime, FiletimeFromUnix(1700000200));
  Bytes sizes;
  // The compressed size comes first. Both values exceed 32 bits, so a truncated read would show.
  Put64(sizes, 5000000000ull);
  Put64(sizes, 6000000000ull);
  Bytes code_page;
  Put32(code_page, 932);
  // UTF-16 with the low byte first: 3C 54 is U+543C. In the folder name 0xFFFF is the separator,
  // which unicode_path holds as a backslash.
  Bytes wide_name = {'n', 0, 0x3C, 0x54};  // "n" U+543C
  Bytes wide_dir = {'d', 0, 0xFF, 0xFF};
  Bytes h = Level23({{0x01, Text("name")},
                     {0x02, Text("\xFF"
                                 "dir\xFF")},
                     {0x41, filetime},
                     {0x42, sizes},
                     {0x46, code_page},
                     {0x44, wide_name},
                     {0x45, wide_dir},
                     {0x7E, Text("skipped")}},
                    true);
  MemberHeader m;
  ASSERT_EQ(Parse(h, m), kOk);
  EXPECT_EQ(m.path, Path("dir/name"));
  EXPECT_TRUE(m.absolute);
  EXPECT_EQ(m.unicode_path, std::u16string(u"d\\n\u543C"));
  EXPECT_EQ(m.mtime, 1700000100);  // 0x41 before the level-2 time
  EXPECT_EQ(m.compressed_size, 5000000000ull);
  EXPECT_EQ(m.original_size, 6000000000ull);
  EXPECT_EQ(m.code_page, 932u);
  // Parses into the same m, so the 0x41 time of the header before must not linger.
  ASSERT_EQ(Parse(Level23({{0x01, Text("x")}}, false), m), kOk);
  EXPECT_EQ(m.mtime, 1600000000);
}

TEST(ReaderHeaderTest, Level3) {
  MemberHeader m;
  Bytes h = Level23({{0x01, Text("three")}, {0x02, Text("a\xFF")}}, true, true);
  ASSERT_EQ(Parse(h, m), kOk);
  EXPECT_EQ(m.level, 3);
  EXPECT_EQ(m.path, Path("a/three"));
  EXPECT_EQ(m.header_size, h.size());
}

TEST(ReaderHeaderTest, EndMarkAndEndOfFile) {
  MemberHeader m;
  EXPECT_EQ(Parse({0}, m), -1);
  EXPECT_EQ(Parse({}, m), -1);
}

// Each case spoils one thing in a good header. Where the base checksum would catch the edit first,
// FixChecksum is run again, so that the bound itself is what fails.
TEST(ReaderHeaderTest, BrokenHeaders) {
  struct Case {
    const char* what;
    Bytes bytes;
    int expected;
  };
  std::vector<Case> cases;
  Bytes h = Level0("a.txt");
  h[1] ^= 1;
  cases.push_back({"level-0 checksum", h, kErrorHeaderChecksum});
  h = Level0("a.txt");
  h[21] = 200;
  FixChecksum(h);
  cases.push_back({"level-0 name past the header", h, kErrorHeaderBroken});
  h = Level0("a.txt");
  h[0] = 10;
  FixChecksum(h);
  cases.push_back({"level-0 header shorter than its fields", h, kErrorHeaderBroken});
  // h still claims 10 + 2 = 12 bytes, exactly what is kept here. The read error therefore shows
  // that more than those 12 bytes are asked for before the claimed size is refused.
  cases.push_back({"base header cut short", Bytes(h.begin(), h.begin() + 12), kErrorArchiveRead});
  h = Level0("a.txt");
  h[20] = 4;
  FixChecksum(h);
  cases.push_back({"level 4", h, kErrorHeaderBroken});
  h = Level1("a", {{0x01, Text("x")}});
  h[h[0]] = 2;  // the first extended size, the last two bytes of the base header
  h[h[0] + 1] = 0;
  FixChecksum(h);
  cases.push_back({"level-1 extended size 2", h, kErrorHeaderBroken});
  h = Level1("a", {{0x01, Text("name")}});
  h[7] = 1;  // skip size smaller than the extended headers
  FixChecksum(h);
  cases.push_back({"level-1 skip size too small", h, kErrorHeaderBroken});
  h = Level1("a", {{0x01, Text("name")}});
  // Cuts off the next-size field and the last letter of the name.
  h.resize(h.size() - 3);
  cases.push_back({"level-1 extended header cut short", h, kErrorArchiveRead});
  // Built without a CRC, so the changed size is not reported as a checksum error. The base with
  // its first extended size takes 26 bytes, more than the 20 claimed.
  h = Level23({{0x01, Text("x")}}, false);
  h[0] = 20;
  cases.push_back({"level-2 size below its base", h, kErrorHeaderBroken});
  h = Level23({{0x01, Text("name")}}, false);
  h[24] = 200;
  cases.push_back({"level-2 chain past the header", h, kErrorHeaderBroken});
  h = Level23({{0x01, Text("name")}}, false);
  // The smallest possible size is 3: a type byte and the next size.
  h[24] = 2;
  cases.push_back({"level-2 extended size 2", h, kErrorHeaderBroken});
  h = Level23({{0x01, Text("name")}}, true);
  h[h.size() - 3] ^= 0x20;  // a byte of the name
  cases.push_back({"level-2 header CRC", h, kErrorHeaderChecksum});
  h = Level23({{0x01, Text("name")}}, true);
  h[0] = 0xFF;
  h[1] = 0xF0;
  cases.push_back({"level-2 header longer than the file", h, kErrorArchiveRead});
  h = Level23({{0x01, Text("x")}}, false, true);
  h[0] = 2;
  cases.push_back({"level-3 word size", h, kErrorHeaderBroken});
  h = Level23({{0x01, Text("x")}}, false, true);
  h[26] = 0x40;  // 4 MiB
  cases.push_back({"level-3 size beyond the bound", h, kErrorHeaderBroken});
  for (const Case& c : cases) {
    MemberHeader m;
    EXPECT_EQ(Parse(c.bytes, m), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace lzh
