// The native stand-in for the file functions: Shift_JIS names keep their bytes, and listings
// match patterns by characters as Windows does, never by the halves of a double-byte character.

#include "platform/files.h"

#include "fakes/temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

class PosixFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path().string();
  }

  void Touch(const std::string& name) {
    FILE* f = platform::OpenFile((folder_ + "\\" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
  }

  std::set<std::string> List(const std::string& pattern) {
    std::set<std::string> names;
    platform::ListedEntry entry;
    platform::FolderListing* listing =
        platform::OpenListing((folder_ + "\\" + pattern).c_str(), &entry);
    if (listing == nullptr)
      return names;
    do {
      names.insert(entry.name);
    } while (platform::NextEntry(listing, &entry));
    platform::CloseListing(listing);
    names.erase(".");
    names.erase("..");
    return names;
  }

  fakes::TempFolder temp_{"kelvane-platform-"};
  std::string folder_;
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

TEST_F(PosixFilesTest, PatternsMatchByCharacters) {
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

TEST_F(PosixFilesTest, NamesKeepTheirBytes) {
  const std::string name = kHyo + kSo + ".txt";
  Touch(name);
  std::string path = folder_ + "\\" + name;
  EXPECT_NE(platform::GetAttributes(path.c_str()), platform::kInvalidAttributes);
  EXPECT_FALSE(platform::IsExistingFolder(path.c_str()));
  EXPECT_EQ(List("*"), std::set<std::string>{name});
}

}  // namespace
