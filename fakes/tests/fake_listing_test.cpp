// The fake file system's listings: Shift_JIS names keep their bytes, and listings match patterns
// by characters as Windows does, never by the halves of a double-byte character.

#include "fakes/fake_file_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class FakeListingTest : public testing::Test {
 protected:
  void Touch(const std::string& name) { fs_.AddFile(folder_ + "\\" + name); }

  std::set<std::string> List(const std::string& pattern) {
    std::set<std::string> names;
    std::vector<platform::ListedEntry> entries;
    if (!fs_.ListFolder((folder_ + "\\" + pattern).c_str(), 1000, entries))
      return names;
    for (const platform::ListedEntry& entry : entries)
      names.insert(entry.name);
    names.erase(".");
    names.erase("..");
    return names;
  }

  fakes::FakeFileSystem fs_;
  fakes::ScopedFileSystem scoped_{&fs_};
  std::string folder_ = "C:\\work";
};

// Shift_JIS bytes spelled out, so that the test means the same under every compiler (clang keeps
// narrow literals in UTF-8). ア is 0x83 0x41 and ヂ is 0x83 0x61: their trail bytes are 'A' and
// 'a', which must not be matched without regard to case. ソ is 0x83 0x5C, a backslash.
const std::string kA = "\x83\x41";    // ア
const std::string kDi = "\x83\x61";   // ヂ
const std::string kDa = "\x83\x5F";   // ダ
const std::string kSo = "\x83\x5C";   // ソ
const std::string kTo = "\x83\x67";   // ト
const std::string kHyo = "\x95\x5C";  // 表

TEST_F(FakeListingTest, PatternsMatchByCharacters) {
  const std::string a = kA + "a.txt";
  const std::string da = kDa + "b.txt";
  const std::string soft = kSo + kTo + ".doc";
  Touch(a);
  Touch(da);
  Touch(soft);
  Touch("Ab.TXT");

  const struct {
    std::string pattern;
    std::set<std::string> expected;
  } cases[] = {
      {kA + "*", {a}},
      {kDi + "*", {}},
      {"?a.txt", {a}},
      {"??.txt", {a, da, "Ab.TXT"}},
      {"*.txt", {a, da, "Ab.TXT"}},
      {kSo + "*", {soft}},
      {"*" + kTo + ".doc", {soft}},
      {"a*", {"Ab.TXT"}},
      {"*.*", {a, da, soft, "Ab.TXT"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(List(c.pattern), c.expected) << c.pattern;
  }
}

TEST_F(FakeListingTest, NamesKeepTheirBytes) {
  const std::string name = kHyo + kSo + ".txt";
  Touch(name);
  std::string path = folder_ + "\\" + name;
  EXPECT_NE(platform::CurrentFileSystem().GetAttributes(path.c_str()),
            platform::kInvalidAttributes);
  EXPECT_FALSE(platform::IsExistingFolder(path.c_str()));
  EXPECT_EQ(List("*"), std::set<std::string>{name});
}

}  // namespace
