// The rules of the one text boundary, with the real conversion functions: strict or lenient,
// the replacement of a character without a Shift_JIS form, never a best-fit look-alike, and bounded
// copies that never keep half a character. Run with the code pages 932 and 1252 alike: the rules
// must not depend on the system's.

#include "platform/text_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::Invalid;
using platform::Unmapped;

// 表 and ソ carry 0x5C, the backslash, as their second byte.
const std::string kShiftJis = "\x95\x5C\x83\x5C.txt";
const std::wstring kWide = L"表ソ.txt";

TEST(TextBoundary, ValidShiftJisRoundTripsUnderEitherRule) {
  for (Invalid rule : {Invalid::kRefuse, Invalid::kReplace}) {
    std::wstring wide;
    EXPECT_TRUE(platform::WideFromCp932(kShiftJis, rule, wide));
    EXPECT_EQ(wide, kWide);
  }
  bool all_mapped = false;
  EXPECT_EQ(platform::Cp932FromWide(kWide, Unmapped::kQuestionMark, &all_mapped), kShiftJis);
  EXPECT_TRUE(all_mapped);
  EXPECT_EQ(platform::Utf8FromWide(kWide, Invalid::kRefuse), "\xE8\xA1\xA8\xE3\x82\xBD.txt");
  EXPECT_EQ(platform::WideFromUtf8("\xE8\xA1\xA8\xE3\x82\xBD.txt", Invalid::kRefuse), kWide);
}

TEST(TextBoundary, InvalidBytesAreRefusedWhenStrictAndReplacedWhenLenient) {
  const std::string invalid[] = {
      "ab\x83",  // a lead byte without its second byte
      "a\x81\x20"
      "b",         // a lead byte followed by a byte that cannot end a character
      "\xFF.txt",  // a byte that is no character at all
  };
  for (const std::string& text : invalid) {
    SCOPED_TRACE(text);
    std::wstring wide = L"old";
    EXPECT_FALSE(platform::WideFromCp932(text, Invalid::kRefuse, wide));
    EXPECT_EQ(wide, L"");
    EXPECT_EQ(platform::WideFromCp932(text.c_str(), Invalid::kRefuse), L"");
    EXPECT_TRUE(platform::WideFromCp932(text, Invalid::kReplace, wide));
    EXPECT_FALSE(wide.empty());
  }
  std::wstring wide;
  EXPECT_FALSE(platform::WideFromUtf8("a\xC3", Invalid::kRefuse, wide));
  EXPECT_TRUE(platform::WideFromUtf8("a\xC3", Invalid::kReplace, wide));
  EXPECT_EQ(wide.substr(0, 1), L"a");
  EXPECT_EQ(platform::Utf8FromWide(std::wstring(L"a") + wchar_t(0xD800), Invalid::kRefuse), "");
}

TEST(TextBoundary, EmptyAndNullTextsAreEmpty) {
  std::wstring wide = L"old";
  EXPECT_TRUE(platform::WideFromCp932("", Invalid::kRefuse, wide));
  EXPECT_EQ(wide, L"");
  EXPECT_EQ(platform::WideFromCp932(nullptr, Invalid::kRefuse), L"");
  EXPECT_EQ(platform::Cp932FromWide(L"", Unmapped::kUnderscore), "");
}

TEST(TextBoundary, UnmappedCharactersBecomeTheNamedReplacementNeverALookAlike) {
  const struct {
    std::wstring text;
    const char* question_mark;
    const char* underscore;
  } cases[] = {
      {L"한.txt", "?.txt", "_.txt"},  // Hangul: no form in code page 932
      // Best-fit would make the yen sign a backslash and the dotted "i" a plain one: each a
      // different path.
      {L"a\u00A5b", "a?b", "a_b"},
      {L"\u0130.txt", "?.txt", "_.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf8FromWide(c.text, Invalid::kReplace));
    bool all_mapped = true;
    EXPECT_EQ(platform::Cp932FromWide(c.text, Unmapped::kQuestionMark, &all_mapped),
              c.question_mark);
    EXPECT_FALSE(all_mapped);
    all_mapped = true;
    EXPECT_EQ(platform::Cp932FromWide(c.text, Unmapped::kUnderscore, &all_mapped), c.underscore);
    EXPECT_FALSE(all_mapped);
  }
}

TEST(TextBoundary, BoundedCopiesNeverKeepHalfACharacter) {
  const struct {
    std::wstring text;
    int capacity;
    const char* expected;
  } cases[] = {
      {L"表ソ", 5, "\x95\x5C\x83\x5C"},
      {L"表ソ", 4, "\x95\x5C"},  // one byte earlier than capacity - 1
      {L"表ソ", 3, "\x95\x5C"},
      {L"表", 2, ""},
      {L"ab表", 4, "ab"},
      {L"ｱｲｳ", 3, "\xB1\xB2"},  // half-width katakana: one byte each
      {L"한b", 3, "?b"},
      {L"", 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    char buffer[16];
    std::memset(buffer, 'z', sizeof buffer);
    int stored = platform::CopyCp932FromWide(c.text, Unmapped::kQuestionMark, buffer, c.capacity);
    EXPECT_EQ(stored, static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.capacity], 'z');
  }
  char untouched = 'z';
  EXPECT_EQ(platform::CopyCp932FromWide(L"a", Unmapped::kQuestionMark, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'z');
}

// The rules the program's window texts and test helpers name: lenient in, "?" out.
TEST(TextBoundary, TheProgramsTextRules) {
  EXPECT_EQ(platform::WideFromCp932(kShiftJis.c_str(), Invalid::kReplace), kWide);
  EXPECT_FALSE(platform::WideFromCp932("ab\x83", Invalid::kReplace).empty());  // lenient
  EXPECT_EQ(platform::WideFromCp932(nullptr, Invalid::kReplace), L"");
  bool all_mapped = false;
  EXPECT_EQ(platform::Cp932FromWide(kWide, Unmapped::kQuestionMark, &all_mapped), kShiftJis);
  EXPECT_TRUE(all_mapped);
  EXPECT_EQ(platform::Cp932FromWide(L"a\u00A5b", Unmapped::kQuestionMark, &all_mapped),
            "a?b");  // no best-fit
  EXPECT_FALSE(all_mapped);
  EXPECT_EQ(platform::Cp932FromWide(std::wstring_view(), Unmapped::kQuestionMark, &all_mapped), "");
  EXPECT_TRUE(all_mapped);
  char buffer[8];
  EXPECT_EQ(platform::CopyCp932FromWide(L"表ソ", Unmapped::kQuestionMark, buffer, 4),
            2);  // never half of ソ
  EXPECT_STREQ(buffer, "\x95\x5C");
}

}  // namespace
