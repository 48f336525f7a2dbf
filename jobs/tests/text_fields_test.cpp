/*
 * Runs tables of inputs through the text helpers and compares each result with the expected text
 * or number. The cases gather at the edges: empty texts, positions outside the text, buffers
 * filled to the last byte, numbers beyond 32 bits and Shift_JIS bytes that resemble ASCII. Every
 * test has its own buffers, so the order of the tests does not matter. One test calls no helper
 * and checks how the compiler encodes narrow literals.
 */
#include "jobs/text_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FindCase {
  const char* text;
  const char* pattern;
  int32_t expected;
};

// The search is case-sensitive, so "TITLE1=x" holds no "Title", and an empty text gives 0 even for
// an empty pattern.
TEST(FindText, FirstOccurrenceOneBasedZeroWhenAbsent) {
  const FindCase cases[] = {
      {"", "=", 0},
      {"", "", 0},
      {"abc", "", 1},
      {"a=b=c", "=", 2},
      {"abc", "abc", 1},
      {"xabc", "bc", 3},
      {"ab", "abc", 0},
      {"TITLE1=x", "Title", 0},
      {"abc", "c", 3},
      // Byte-wise: the second byte of "ソ" (0x83 0x5C) is found as a backslash.
      {"\x83\x5C", "\\", 2},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
  }
}

struct FieldCase {
  const char* text;
  int32_t position;
  int32_t count;
  const char* expected;
};

// In "Stop1=1\r\n" position 7 is the digit behind the equals sign; two bytes are asked for, but
// the carriage return ends the piece after one. A line feed on its own does not end it, so "ab\n"
// comes back whole.
TEST(CopyField, CopiesUpToCountStoppingAtCarriageReturnOrEnd) {
  const FieldCase cases[] = {
      {"Stop1=1\r\n", 7, 2, "1"}, {"abcdef", 2, 3, "bcd"}, {"ab", 1, 5, "ab"},
      {"ab\n", 1, 5, "ab\n"},     {"ab\rcd", 1, 9, "ab"},  {"ab", 3, 2, ""},
      {"ab", 7, 2, ""},           {"abc", 1, 0, ""},       {"abc", 0, 2, ""},
      {"abc", 2, -1, ""},         {"\r", 1, 3, ""},        {"abc", 3, 1, "c"},
  };
  for (const FieldCase& c : cases) {
    char destination[16];
    // The filler makes a missing terminator visible: without the NUL, the '#' bytes would show up
    // in the comparison.
    std::memset(destination, '#', sizeof destination);
    CopyField(c.text, c.position, c.count, destination);
    EXPECT_STREQ(destination, c.expected) << c.text << " @" << c.position << " #" << c.count;
  }
}

TEST(CopyField, NeverReadsBehindTheTerminatingNul) {
  // Bytes after the NUL would be copied by a reader that jumped straight to the position.
  const char stale[] = {'a', 'b', 0, 'x', 'y', 'z', 0};
  char destination[8];
  // Position 5 is the 'y' behind the NUL; a direct jump there would give "yz".
  CopyField(stale, 5, 2, destination);
  EXPECT_STREQ(destination, "");

  // An allocation of exactly the text's size: the sanitizer build catches any read past it.
  auto exact = std::make_unique<char[]>(3);
  std::memcpy(exact.get(), "ab", 3);
  CopyField(exact.get(), 1000000, 5, destination);
  EXPECT_STREQ(destination, "");
  // Position 3 is the NUL itself, the last byte that may be read.
  CopyField(exact.get(), 3, 5, destination);
  EXPECT_STREQ(destination, "");
}

TEST(CopyPrefix, CopiesExactlyCountBytes) {
  const struct {
    const char* text;
    int32_t count;
    const char* expected;
  } cases[] = {{"abc def", 3, "abc"}, {"abc", 0, ""}, {"abc", 3, "abc"}};
  for (const auto& c : cases) {
    char destination[8];
    CopyPrefix(c.text, c.count, destination);
    EXPECT_STREQ(destination, c.expected) << c.text;
  }
  // It does not stop at a carriage return.
  char destination[8];
  // CopyField would stop after "a" here.
  CopyPrefix("a\rb", 3, destination);
  EXPECT_EQ(std::string(destination), "a\rb");
}

TEST(CopyText, CutsToCapacityAndAlwaysTerminates) {
  char four[4];
  CopyText(four, "abcdef");
  EXPECT_STREQ(four, "abc");
  CopyText(four, "ab");
  EXPECT_STREQ(four, "ab");
  // With room for one byte, only the NUL fits.
  char one[1] = {'x'};
  CopyText(one, "abc");
  EXPECT_STREQ(one, "");
  char untouched = '#';
  // A capacity of 0 leaves no room even for the terminator, so nothing may be written.
  CopyText(&untouched, 0, "abc");
  EXPECT_EQ(untouched, '#');
}

TEST(AppendText, AppendsWhatFitsAndAlwaysTerminates) {
  char six[6] = "ab";
  AppendText(six, "cd");
  EXPECT_STREQ(six, "abcd");
  // Five of the six bytes can hold text and four are taken, so only the "e" is added; the next
  // call finds the buffer full and changes nothing.
  AppendText(six, "efgh");
  EXPECT_STREQ(six, "abcde");
  AppendText(six, "x");
  EXPECT_STREQ(six, "abcde");
}

// A sign counts only directly before a digit, so "- 3" gives 0, and "1/0111110" ends at the slash.
// The twenty-digit values exceed even 64 bits, so a plain 64-bit sum would overflow on them.
TEST(ParseDecimal, BehavesLikeAtoiWithoutOverflow) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"12", 12},
      {"07", 7},
      {"  7", 7},
      {"\t\n\r5", 5},
      {"-3", -3},
      {"+4", 4},
      {"12x", 12},
      {"1/0111110", 1},
      {"", 0},
      {"yes", 0},
      {"- 3", 0},
      {"2147483647", INT32_MAX},
      {"99999999999999999999", INT32_MAX},
      {"-99999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDecimal(c.text), c.expected) << c.text;
}

TEST(ExecutionCharset, NarrowLiteralsAreShiftJis) {
#ifdef __clang__
  GTEST_SKIP() << "clang builds keep narrow literals in UTF-8";
#endif
  const unsigned char expected[] = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x6E, 0x65,
                                    0x8D, 0xEC, 0x93, 0xAE, 0x92, 0x86};
  const char* caption = "Kelvane作動中";
  // Seven ASCII letters and three double-byte characters make 13 bytes; in UTF-8 the same text
  // would take 16. The length is asserted first so that memcmp compares texts of equal size.
  ASSERT_EQ(std::strlen(caption), sizeof expected);
  EXPECT_EQ(std::memcmp(caption, expected, sizeof expected), 0);
}

}  // namespace

namespace {

// Full-width digits as Shift_JIS: ０ is 0x82 0x4F, ９ 0x82 0x58.
const std::string kFullOne = "\x82\x50";
const std::string kFullTwo = "\x82\x51";
const std::string kFullNine = "\x82\x58";

TEST(TimeFieldText, DigitsOfEitherWidthAreStoredAsAsciiAnythingElseIsRefused) {
  struct Case {
    std::string typed;
    bool taken;
    const char* stored;  // what the field holds afterwards; it started as "99"
  } const cases[] = {
      {"12", true, "12"},
      {"7", true, "7"},
      {"", true, ""},
      {"07", true, "07"},
      {kFullOne + kFullTwo, true, "12"},                // "１２", what an input method gives
      {kFullNine, true, "9"},                           // "９"
      {"1" + kFullTwo, true, "12"},                     // mixed widths
      {kFullOne + "5", true, "15"},                     // mixed widths
      {"1\x8E\x9E", false, "99"},                       // "1時"
      {kFullOne + kFullTwo + "\x8E\x9E", false, "99"},  // "１２時"
      {"7x", false, "99"},
      {" 7", false, "99"},
      {"-1", false, "99"},
      {"123", false, "99"},
      {kFullOne + kFullTwo + kFullOne, false, "99"},
      {"\x82\x4E", false, "99"},  // the character before ０
      {"\x82\x59", false, "99"},  // the character after ９
      {"\x82", false, "99"},      // a lone lead byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    // The field has room for two digits and the NUL. Starting from "99" shows that a refused text
    // leaves the old value in place.
    char field[3] = "99";
    EXPECT_EQ(TimeFieldText(c.typed.c_str(), field, sizeof field), c.taken);
    EXPECT_STREQ(field, c.stored);
  }
}

}  // namespace
