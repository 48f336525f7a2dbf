// Writing the settings file and job records: exact bytes, round trips, and what a failed write
// leaves behind (the old file, untouched, and no temporary file).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "jobs_test_support.h"

namespace {

using jobs_test::ReadBytes;
using jobs_test::WriteBytes;

const char kExample[] =
    "Title1=Documents\r\n"
    "Comment1=working files\r\n"
    "Backup1=C:\\Work\r\n"
    "Store1=D:\\Archive\r\n"
    "WildName1=*.doc *.txt\r\n"
    "Hour1=12:30\r\n"
    "Stop1=0\r\n"
    "Update1=1\r\n"
    "WinEnd1=0\r\n"
    "Every1=0/0111110\r\n"
    "\r\n"
    "Title4=Mail\r\n"
    "Comment4=\r\n"
    "Backup4=C:\\Mail\r\n"
    "Store4=E:\\Keep\r\n"
    "WildName4=*.*\r\n"
    "Hour4=08:05\r\n"
    "Stop4=1\r\n"
    "Update4=0\r\n"
    "WinEnd4=1\r\n"
    "Every4=2/0000000\r\n"
    "\r\n";

const char kDocumentsRecord[] =
    "Title0=Documents\r\n"
    "Comment0=working files\r\n"
    "Backup0=C:\\Work\r\n"
    "Store0=D:\\Archive\r\n"
    "WildName0=*.doc *.txt\r\n"
    "Hour0=12:30\r\n"
    "Stop0=0\r\n"
    "Update0=1\r\n"
    "WinEnd0=0\r\n"
    "Every0=0/0111110\r\n"
    "\r\n";

class SettingsWriteTest : public jobs_test::FreshTable {
 protected:
  void SetUp() override {
    FreshTable::SetUp();
    target_ = folder_.File("Kelvane.ini");
    CopyText(SettingsPath, target_.c_str());
  }

  void ReadExample() {
    std::string example = folder_.File("example.ini");
    WriteBytes(example, kExample);
    ReadSettings(example.c_str());
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names = folder_.Names();
    std::sort(names.begin(), names.end());
    return names;
  }

  jobs_test::TempFolder folder_;
  std::string target_;
};

TEST_F(SettingsWriteTest, ExampleFileFillsSlotsOneAndFourAndWritesBackByteForByte) {
  ReadExample();
  const JobSlot& documents = JobTable[0];
  EXPECT_STREQ(documents.Title, "Documents");
  EXPECT_STREQ(documents.Comment, "working files");
  EXPECT_STREQ(documents.Backup, "C:\\Work");
  EXPECT_STREQ(documents.Store, "D:\\Archive");
  EXPECT_STREQ(documents.WildName, "*.doc *.txt");
  EXPECT_STREQ(documents.Hour, "12");
  EXPECT_STREQ(documents.Minute, "30");
  EXPECT_EQ(documents.Every, 0);
  const JobSlot& mail = JobTable[3];
  EXPECT_STREQ(mail.Title, "Mail");
  EXPECT_STREQ(mail.Comment, "");
  EXPECT_EQ(mail.Stop, 1);
  EXPECT_EQ(mail.Update, 0);
  EXPECT_EQ(mail.WinEnd, 1);
  EXPECT_EQ(mail.Every, 2);
  EXPECT_STREQ(JobTable[1].Title, "");

  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
}

TEST_F(SettingsWriteTest, JobRecordOfSlotOneIsItsBlockWithIndexZero) {
  ReadExample();
  std::string record = folder_.File("Documents.kvl");
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record), kDocumentsRecord);
}

TEST_F(SettingsWriteTest, DroppedRecordFillsTheSlotOnDisplay) {
  std::string record = folder_.File("Documents.kvl");
  WriteBytes(record, kDocumentsRecord);
  CurrentSlot = 4;
  ReadSettings(record.c_str());
  EXPECT_STREQ(JobTable[4].Title, "Documents");
  EXPECT_STREQ(JobTable[4].WildName, "*.doc *.txt");
  EXPECT_EQ(JobTable[4].Days[1], 1);
  EXPECT_STREQ(JobTable[0].Title, "");
}

// The same bytes with bare line feeds: every text value read from it keeps an LF at its end.
std::string WithBareLineFeeds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r')
      out += c;
  }
  return out;
}

bool HasBareLineFeed(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      return true;
  }
  return false;
}

TEST_F(SettingsWriteTest, FileWithBareLineFeedsHealsInTwoRounds) {
  std::string lf_only = folder_.File("lf-only.ini");
  WriteBytes(lf_only, WithBareLineFeeds(kExample));
  ReadSettings(lf_only.c_str());
  EXPECT_STREQ(JobTable[0].Title, "Documents\n");  // the LF stays, as the reader is allowed to
  WriteSettings();
  std::string first = ReadBytes(target_);
  EXPECT_FALSE(HasBareLineFeed(first)) << first;
  ReadSettings(target_.c_str());
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
}

TEST_F(SettingsWriteTest, JobRecordWithBareLineFeedsHealsInTwoRounds) {
  std::string record = folder_.File("Documents.kvl");
  WriteBytes(record, WithBareLineFeeds(kDocumentsRecord));
  CurrentSlot = 0;
  for (int round = 0; round < 2; ++round) {
    ReadSettings(record.c_str());
    WriteJobRecord(record.c_str(), 0);
    EXPECT_FALSE(HasBareLineFeed(ReadBytes(record))) << "round " << round;
  }
  EXPECT_EQ(ReadBytes(record), kDocumentsRecord);
}

TEST_F(SettingsWriteTest, RecordIsWrittenForASlotWithoutTitle) {
  std::string record = folder_.File("empty.kvl");
  WriteJobRecord(record.c_str(), 8);
  EXPECT_EQ(ReadBytes(record),
            "Title0=\r\nComment0=\r\nBackup0=\r\nStore0=\r\nWildName0=*.*\r\nHour0=00:00\r\n"
            "Stop0=0\r\nUpdate0=1\r\nWinEnd0=0\r\nEvery0=2/0000000\r\n\r\n");
}

TEST_F(SettingsWriteTest, TableWithoutTitlesIsWrittenAsZeroBytes) {
  WriteBytes(target_, kExample);
  CopyText(JobTable[2].Comment, "no title, not stored");
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), "");
}

TEST_F(SettingsWriteTest, HourAndMinuteTextsComeBackAsStored) {
  const struct {
    const char* hour;
    const char* minute;
    const char* line;
  } cases[] = {
      {"07", "05", "Hour1=07:05\r\n"}, {"12", "30", "Hour1=12:30\r\n"},
      {"7", "5", "Hour1=7:5\r\n"},     {"", "30", "Hour1=:30\r\n"},
      {"12", "5", "Hour1=12:5\r\n"},   {"7", "05", "Hour1=7:05\r\n"},
      {"", "", "Hour1=:\r\n"},         {"7", "", "Hour1=7:\r\n"},
      {"", "5", "Hour1=:5\r\n"},       {"12", "", "Hour1=12:\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetJobTable();
    CopyText(SettingsPath, target_.c_str());
    CopyText(JobTable[0].Title, "t");
    CopyText(JobTable[0].Hour, c.hour);
    CopyText(JobTable[0].Minute, c.minute);
    WriteSettings();
    EXPECT_NE(ReadBytes(target_).find(c.line), std::string::npos);
    ResetJobTable();
    ReadSettings(target_.c_str());
    EXPECT_STREQ(JobTable[0].Hour, c.hour);
    EXPECT_STREQ(JobTable[0].Minute, c.minute);
  }
}

TEST_F(SettingsWriteTest, LongestTextsComeBackWhole) {
  std::string longest(259, 'x');
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    JobSlot& job = JobTable[slot];
    CopyText(job.Title, longest.c_str());
    CopyText(job.Comment, (std::string(240, 'c') + "Title9=bad Stop9=1").c_str());
    CopyText(job.Backup, longest.c_str());
    CopyText(job.Store, longest.c_str());
    CopyText(job.WildName, std::string(127, 'w').c_str());
    job.Every = slot;
    job.Days[slot % DAY_COUNT] = 9;
  }
  JobSlot written[SLOT_COUNT];
  std::memcpy(written, JobTable, sizeof written);
  WriteSettings();
  ResetJobTable();
  ReadSettings(target_.c_str());
  EXPECT_EQ(std::memcmp(written, JobTable, sizeof written), 0);
}

TEST_F(SettingsWriteTest, SuccessfulWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  WriteBytes(target_, std::string(5000, 'o'));
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  std::string bytes = ReadBytes(target_);
  EXPECT_EQ(bytes.rfind("Title1=t\r\n", 0), 0u);
  EXPECT_EQ(bytes.find("ooo"), std::string::npos);
  EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsWriteTest, ReplaceThatFailsLeavesTheTargetAndRemovesTheTemporary) {
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directory(target_);
  WriteBytes(folder_.File("Kelvane.ini/keep"), "kept");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_TRUE(platform::IsFolder(target_.c_str()));
  EXPECT_EQ(ReadBytes(folder_.File("Kelvane.ini/keep")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsWriteTest, TemporaryThatCannotBeCreatedLeavesTheOldFile) {
  WriteBytes(target_, kExample);
  std::filesystem::create_directory(folder_.File("Kelvane.in~"));
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
  EXPECT_TRUE(platform::IsFolder(folder_.File("Kelvane.in~").c_str()));
}

TEST_F(SettingsWriteTest, ReadOnlyTargetIsLeftUntouched) {
  std::string record = folder_.File("Documents.kvl");
  WriteBytes(record, "old record");
  std::filesystem::permissions(record,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  ASSERT_TRUE(platform::IsReadOnlyFile(record.c_str()));
  CopyText(JobTable[0].Title, "Documents");
  WriteJobRecord(record.c_str(), 0);
  WriteBytes(target_, "old settings");
  std::filesystem::permissions(target_,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  WriteSettings();
  EXPECT_EQ(ReadBytes(record), "old record");
  EXPECT_EQ(ReadBytes(target_), "old settings");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Documents.kvl", "Kelvane.ini"}));
}

TEST_F(SettingsWriteTest, MissingStoreFolderWritesNothing) {
  std::string record = folder_.File("missing") + "\\Documents.kvl";
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record), "<missing>");
  EXPECT_TRUE(Names().empty());
}

TEST_F(SettingsWriteTest, TargetOfTheFullPathLengthIsWritten) {
  // The temporary name is as long as the target, so a 259-byte path still works on Windows.
  std::string record = folder_.File("");
  record += std::string(259 - record.size() - 4, 'r') + ".kvl";
  ASSERT_EQ(record.size(), 259u);
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record).rfind("Title0=\r\n", 0), 0u);
  EXPECT_EQ(Names().size(), 1u);
}

TEST(ComposeSettingsPath, OneBackslashBetweenFolderAndName) {
  const struct {
    std::string folder;
    const char* expected;  // empty: it does not fit or there is no folder
  } cases[] = {
      {"C:\\Work", "C:\\Work\\Kelvane.ini"},
      {"C:\\", "C:\\Kelvane.ini"},
      {"C:\\表\\", "C:\\表\\Kelvane.ini"},
      // 0x5C as the second byte of a double-byte character is no separator.
      {"C:\\ソ", "C:\\ソ\\Kelvane.ini"},
      {"C:\\\x83\x5C", "C:\\\x83\x5C\\Kelvane.ini"},
      {"C:\\ｱ\\", "C:\\ｱ\\Kelvane.ini"},
      {"", ""},
      {std::string(247, 'f'), nullptr},
      {std::string(248, 'f'), ""},
  };
  for (const auto& c : cases) {
    char path[TEXT_CAPACITY];
    bool fits = ComposeSettingsPath(c.folder.c_str(), path, TEXT_CAPACITY);
    std::string expected = c.expected ? c.expected : c.folder + "\\Kelvane.ini";
    EXPECT_EQ(std::string(path), expected) << c.folder;
    EXPECT_EQ(fits, !expected.empty()) << c.folder;
  }
}

using InitSettingsPathTest = jobs_test::FreshTable;

TEST_F(InitSettingsPathTest, SettingsFileLandsInTheStartFolder) {
  jobs_test::TempFolder folder;
  jobs_test::CurrentFolder inside(folder.Root());
  InitSettingsPath();
  std::string start = std::filesystem::current_path().string();
  EXPECT_EQ(std::string(StartFolder), start);
  EXPECT_EQ(std::string(SettingsPath), start + "\\Kelvane.ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(folder.File("Kelvane.ini")).rfind("Title1=t\r\n", 0), 0u);
}

#ifndef _WIN32
TEST_F(InitSettingsPathTest, FolderEndingInADoubleByteCharacterGetsItsOwnBackslash) {
  jobs_test::TempFolder folder;
  // "ソ" in Shift_JIS, spelt out so that the case holds whatever the compiler does with literals.
  std::filesystem::path so = folder.Root() / "\x83\x5C";
  std::filesystem::create_directory(so);
  jobs_test::CurrentFolder inside(so);
  InitSettingsPath();
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes((so / "Kelvane.ini").string()).rfind("Title1=t\r\n", 0), 0u);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"\x83\x5C"});
}
#endif

// Nested folders under root until the path is exactly length bytes long.
std::filesystem::path FolderOfLength(const std::filesystem::path& root, size_t length) {
  std::filesystem::path path = root;
  while (path.string().size() < length) {
    size_t rest = length - path.string().size();
    size_t part = rest <= 101 ? rest - 1 : (rest == 102 ? 99 : 100);
    path /= std::string(part, 'd');
  }
  std::filesystem::create_directories(path);
  return path;
}

TEST_F(InitSettingsPathTest, StartFolderTooLongForThePathLeavesItEmpty) {
  jobs_test::TempFolder folder;
  std::filesystem::path base = std::filesystem::canonical(folder.Root());
  for (size_t length : {247u, 248u}) {
    SCOPED_TRACE(length);
    ResetJobTable();
    std::filesystem::path deep = FolderOfLength(base, length);
    jobs_test::CurrentFolder inside(deep);
    InitSettingsPath();
    ASSERT_EQ(std::strlen(StartFolder), length);
    CopyText(JobTable[0].Title, "t");
    WriteSettings();
    bool written = std::filesystem::exists(deep / "Kelvane.ini");
    EXPECT_EQ(written, length == 247u);
    EXPECT_EQ(SettingsPath[0] != 0, length == 247u);
    ReadSettings(SettingsPath);
  }
}

}  // namespace
