// Shift_JIS by the byte: which bytes lead a double-byte character, and where a bounded copy may
// cut. Bytes are spelt out, so the cases hold whatever the compiler does with literals.

#include "platform/shift_jis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ShiftJisLeadByte, TheTwoRangesAndNothingElse) {
  const struct {
    unsigned char byte;
    bool lead;
  } cases[] = {
      {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true},
      {0x95, true},  {0x9F, true},  {0xA0, false}, {0xB1, false},  // 0xB1: half-width katakana
      {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::IsShiftJisLeadByte(c.byte), c.lead) << static_cast<int>(c.byte);
}

TEST(ShiftJisCharLength, ALeadByteTakesTheNextByteUnlessItIsTheLast) {
  const std::string text = "a\x95\x5C\xB1\x83";  // a, 表, half-width ｱ, a lone lead byte
  EXPECT_EQ(platform::ShiftJisCharLength(text, 0), 1u);
  EXPECT_EQ(platform::ShiftJisCharLength(text, 1), 2u);
  EXPECT_EQ(platform::ShiftJisCharLength(text, 3), 1u);
  EXPECT_EQ(platform::ShiftJisCharLength(text, 4), 1u);
}

struct CutCase {
  std::string text;
  size_t capacity;
  std::string expected;
};

TEST(CopyShiftJis, CutsAtCapacityLessOneButNeverInsideACharacter) {
  const std::string hyo = "\x95\x5C";    // 表, whose second byte is a backslash
  const std::string nichi = "\x93\xFA";  // 日
  const CutCase cases[] = {
      {"abc", 10, "abc"},
      {"abcdef", 4, "abc"},
      {"abc", 4, "abc"},
      {"abc", 1, ""},
      {"", 5, ""},
      {nichi + hyo, 5, nichi + hyo},
      {nichi + hyo, 4, nichi},  // the cut would fall between 0x95 and 0x5C
      {nichi + hyo, 3, nichi},
      {nichi + hyo, 2, ""},
      {"ab" + nichi, 4, "ab"},
      {"\xB1\xB2\xB3", 3, "\xB1\xB2"},  // half-width katakana are single bytes
      {"ab\x83", 10, "ab"},             // a lone lead byte at the end is half a character
      {std::string(258, 'x') + hyo, 260, std::string(258, 'x')},  // a full field of 259 bytes
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.text.size()) + " bytes into " + std::to_string(c.capacity));
    char buffer[300];
    std::memset(buffer, 'z', sizeof buffer);
    size_t stored = platform::CopyShiftJis(c.text, buffer, c.capacity);
    EXPECT_EQ(stored, c.expected.size());
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(buffer[c.capacity], 'z');  // nothing past the capacity
  }
}

TEST(CopyShiftJis, NothingIsWrittenWithoutRoom) {
  char buffer[2] = {'z', 'z'};
  EXPECT_EQ(platform::CopyShiftJis("abc", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_EQ(platform::CopyShiftJis("abc", nullptr, 5), 0u);
}

// Names whose second byte is 0x5C: 表 (95 5C), ソ (83 5C), 能 (94 5C).
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";
const std::string kNo = "\x94\x5C";

TEST(ShiftJisPath, SeparatorsAreNeverTheTrailByteOfACharacter) {
  const struct {
    std::string path;
    int last;            // LastShiftJisSeparator
    bool ends;           // EndsInShiftJisSeparator
    std::string folder;  // CutAtLastShiftJisSeparator, or the path itself when it has none
  } cases[] = {
      {"C:\\data\\file.txt", 7, false, "C:\\data"},
      {"C:\\data\\", 7, true, "C:\\data"},
      {"C:\\" + kHyo, 2, false, "C:\\"},  // a file in a drive's root keeps the root
      {"C:\\", 2, true, "C:\\"},
      {"\\" + kSo, 0, false, "\\"},
      {kHyo, -1, false, kHyo},  // no separator, only a trail byte
      {"", -1, false, ""},
      {"C:\\" + kSo + "\\" + kNo, 5, false, "C:\\" + kSo},
      {"C:\\data\\" + kHyo, 7, false, "C:\\data"},
      {"C:\\" + kNo + "\\", 5, true, "C:\\" + kNo},
      {"D:\\a\\b" + kHyo + "c", 4, false, "D:\\a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::LastShiftJisSeparator(c.path), c.last);
    EXPECT_EQ(platform::EndsInShiftJisSeparator(c.path), c.ends);
    char buffer[64];
    std::memcpy(buffer, c.path.c_str(), c.path.size() + 1);
    EXPECT_EQ(platform::CutAtLastShiftJisSeparator(buffer), c.last >= 0);
    EXPECT_EQ(std::string(buffer), c.folder);
  }
}

TEST(ShiftJisPath, JoinAddsOneSeparatorAndNeverCuts) {
  const struct {
    std::string folder;
    std::string name;
    size_t capacity;
    bool fits;
    std::string expected;
  } cases[] = {
      {"C:\\data", "a.txt", 260, true, "C:\\data\\a.txt"},
      {"C:\\", "a.txt", 260, true, "C:\\a.txt"},
      {"C:\\" + kHyo, "a", 260, true, "C:\\" + kHyo + "\\a"},  // 表 ends in 0x5C, yet needs one
      {"C:\\" + kSo + "\\", "a", 260, true, "C:\\" + kSo + "\\a"},
      {"", "a", 260, true, "a"},
      {std::string(250, 'x'), "123456789", 260, false, ""},  // 260 bytes: one too many
      {std::string(249, 'x'), "123456789", 260, true, std::string(249, 'x') + "\\123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " + " + c.name);
    char buffer[300];
    EXPECT_EQ(platform::JoinShiftJisPath(c.folder, c.name, buffer, c.capacity), c.fits);
    EXPECT_EQ(std::string(buffer), c.expected);
  }
}

}  // namespace
