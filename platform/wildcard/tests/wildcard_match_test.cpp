// The one wildcard matcher: by characters of the names' encoding, never by bytes, so '?' is one
// character whether it takes one, two or four bytes.

#include "platform/wildcard/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MatchesWildcard;
using platform::NameEncoding;

// Bytes spelled out, so that the cases mean the same under every compiler's execution charset.
// Code page 932: 表 is 0x95 0x5C (a backslash trail byte), ア is 0x83 0x41 and ヂ 0x83 0x61 (trail
// bytes 'A' and 'a'), ｱ is the single byte 0xB1. UTF-8: 表 E8 A1 A8, 札 E6 9C AD, é C3 A9, and
// an emoji of four bytes.
const std::string kHyo932 = "\x95\x5C";
const std::string kA932 = "\x83\x41";
const std::string kDi932 = "\x83\x61";
const std::string kHalfA932 = "\xB1";
const std::string kHyo8 = "\xE8\xA1\xA8";
const std::string kSatsu8 = "\xE6\x9C\xAD";
const std::string kE8 = "\xC3\xA9";
const std::string kEmoji8 = "\xF0\x9F\x98\x80";

struct Case {
  std::string pattern;
  std::string name;
  NameEncoding encoding;
  bool match;
};

const Case kCases[] = {
    // ASCII, in both encodings.
    {"?.txt", "a.txt", NameEncoding::kUtf8, true},
    {"?.txt", "a.txt", NameEncoding::kCp932, true},
    {"?.txt", "ab.txt", NameEncoding::kUtf8, false},
    {"*.*", "readme", NameEncoding::kUtf8, true},
    {"*.*", "a.b.c", NameEncoding::kCp932, true},
    {"*.TXT", "notes.txt", NameEncoding::kUtf8, true},
    {"A?C.*", "abc", NameEncoding::kCp932, true},
    {"*.txt", "notes.txt.bak", NameEncoding::kUtf8, false},
    {"*x*y", "axbxcy", NameEncoding::kUtf8, true},
    {"*x*y", "axbxc", NameEncoding::kUtf8, false},
    {"*", "", NameEncoding::kUtf8, true},
    // Double-byte characters of code page 932.
    {"?.txt", kHyo932 + ".txt", NameEncoding::kCp932, true},
    {"??.txt", kHyo932 + ".txt", NameEncoding::kCp932, false},
    {"?", kHyo932, NameEncoding::kCp932, true},
    {"?.txt", kHalfA932 + ".txt", NameEncoding::kCp932, true},
    {"*", kHyo932 + kA932, NameEncoding::kCp932, true},
    {"*.*", kHyo932, NameEncoding::kCp932, true},
    {"*.*", kHyo932 + ".TXT", NameEncoding::kCp932, true},
    {"*" + kHyo932, "ab" + kHyo932, NameEncoding::kCp932, true},
    {"*\\", "ab" + kHyo932, NameEncoding::kCp932, false},  // the trail byte is no character
    {kDi932 + ".txt", kA932 + ".txt", NameEncoding::kCp932, false},  // trail bytes keep case
    {kA932 + ".TXT", kA932 + ".txt", NameEncoding::kCp932, true},
    // UTF-8.
    {"?.txt", kHyo8 + ".txt", NameEncoding::kUtf8, true},
    {"??.txt", kHyo8 + ".txt", NameEncoding::kUtf8, false},
    {"?.txt", kHyo8 + kSatsu8 + ".txt", NameEncoding::kUtf8, false},
    {"?", kE8, NameEncoding::kUtf8, true},
    {"?.txt", kEmoji8 + ".txt", NameEncoding::kUtf8, true},
    {kHyo8 + "*", kHyo8 + kSatsu8 + ".txt", NameEncoding::kUtf8, true},
    {"*" + kSatsu8 + ".*", kHyo8 + kSatsu8, NameEncoding::kUtf8, true},
    {"*.*", kHyo8, NameEncoding::kUtf8, true},
    {"*.TXT", kHyo8 + ".txt", NameEncoding::kUtf8, true},
    {"?", "\xC3", NameEncoding::kUtf8, true},       // a stray byte is one character
    {"??", "\xE8\xA1", NameEncoding::kUtf8, true},  // a cut sequence: two stray bytes
    {"?", kHyo932, NameEncoding::kUtf8, false},     // the same bytes read as UTF-8: two
};

TEST(MatchesWildcard, ByCharactersOfTheEncoding) {
  for (const Case& c : kCases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name, c.encoding), c.match)
        << "pattern '" << c.pattern << "' name '" << c.name << "' "
        << (c.encoding == NameEncoding::kUtf8 ? "UTF-8" : "CP932");
  }
}

}  // namespace
