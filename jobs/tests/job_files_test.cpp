// The Windows file-name rules of a job's Title and the length of its files' paths in Store.

#include "jobs/job_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Titles are Shift_JIS bytes, so a byte that looks like a backslash or "|" counts only when it is
// a character of its own, not the second half of a two-byte one. An empty Title has no fault here.
TEST(JobFiles, TitlesThatAreNoWindowsFileName) {
  struct Case {
    std::string title;
    FileNameFault fault;
  };
  // Device names match in either case, on the part in front of the first dot with the spaces at
  // its end left out: "CON .x" comes down to CON. COM and LPT need exactly one digit from 1 to 9,
  // so COM0 and COM10 pass.
  std::vector<Case> cases = {
      {"daily", FileNameFault::kNone},
      {"", FileNameFault::kNone},
      {"a.b", FileNameFault::kNone},
      {"定時バックアップ", FileNameFault::kNone},
      {"\x95\x5C", FileNameFault::kNone},          // 表: its trail byte is a backslash
      {"\x83\x7C\x83\x43", FileNameFault::kNone},  // ポイ: a trail byte that looks like "|"
      {"CONSOLE", FileNameFault::kNone},
      {"COM0", FileNameFault::kNone},
      {"COM10", FileNameFault::kNone},
      {"LPT", FileNameFault::kNone},
      {"my con", FileNameFault::kNone},
      {".hidden", FileNameFault::kNone},
      {"trailing.", FileNameFault::kEnding},
      {"trailing ", FileNameFault::kEnding},
      {"a..", FileNameFault::kEnding},
      {"CON", FileNameFault::kReservedName},
      {"con", FileNameFault::kReservedName},
      {"Prn", FileNameFault::kReservedName},
      {"AUX", FileNameFault::kReservedName},
      {"nul", FileNameFault::kReservedName},
      {"NUL.txt", FileNameFault::kReservedName},
      {"con.tar.gz", FileNameFault::kReservedName},
      {"CON .x", FileNameFault::kReservedName},
      {"\x95", FileNameFault::kCharacter},  // half a character
  };
  // The "a" in front is a whole character, so the byte behind it cannot be taken for a trail byte.
  for (char c : std::string("\\/:*?\"<>|"))
    cases.push_back({std::string("a") + c + "b", FileNameFault::kCharacter});
  // Starts at 1 because a NUL would end the c_str() early, and stops before 0x20 because a space
  // at the end gives kEnding instead.
  for (int c = 1; c < 0x20; ++c)
    cases.push_back({std::string("a") + static_cast<char>(c), FileNameFault::kCharacter});
  for (const char* device : {"COM", "LPT", "com", "lpt"}) {
    for (char digit = '1'; digit <= '9'; ++digit) {
      cases.push_back({std::string(device) + digit, FileNameFault::kReservedName});
      cases.push_back({std::string(device) + digit + ".lzh", FileNameFault::kReservedName});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.title));
    EXPECT_EQ(FindFileNameFault(c.title.c_str()), c.fault);
  }
}

TEST(JobFiles, PathsOfTheThreeFilesFitIn259Bytes) {
  // Store + "\" + Title + ".lzh": 3 + 1 + title + 4 bytes.
  const std::string store = "D:\\";
  // For 259 the title is 251 bytes: 3 + 1 + 251 + 4. With its NUL such a path fills 260 bytes, so
  // 260 is the first length refused.
  for (int length : {258, 259, 260}) {
    SCOPED_TRACE(length);
    std::string title(static_cast<size_t>(length - 8), 't');
    EXPECT_EQ(JobFilePathLength(store.c_str(), title.c_str()), length);
    EXPECT_EQ(JobFilePathsFit(store.c_str(), title.c_str()), length <= 259);
  }
}

TEST(JobFiles, StoreFoldersThatCanBeNamed) {
  struct Case {
    std::string store;
    bool nameable;
  };
  // A colon is accepted only behind a drive letter: one further along or with nothing in front
  // fails.
  std::vector<Case> cases = {
      {"D:\\store", true},
      {"D:\\", true},
      {"\\\\server\\share", true},
      {"D:/store", true},
      {"D:\\\x95\x5C", true},  // 表 ends in a backslash byte
      {"D:\\\x83\x7C", true},  // ポ ends in "|"
      {"", true},
      {"D:\\a:b", false},
      {":\\store", false},
  };
  for (char c : std::string("*?\"<>|"))
    cases.push_back({std::string("D:\\a") + c + "b", false});
  // Besides control bytes below 0x20, 0x7F is refused in a folder too.
  for (int c : {0x01, 0x09, 0x1F, 0x7F})
    cases.push_back({std::string("D:\\a") + static_cast<char>(c), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.store));
    EXPECT_EQ(IsFolderPathNameable(c.store.c_str()), c.nameable);
  }
}

}  // namespace
