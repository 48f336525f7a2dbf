// The settings file on the real disk: the file system writes a temporary beside the target and
// puts it in the target's place, so a failure at any step leaves the old file and no temporary.
// The decisions themselves are tested against the fake file system in the other settings tests.

#include <gtest/gtest.h>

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
    "\r\n";

class SettingsDiskTest : public jobs_test::FreshTable {
 protected:
  void SetUp() override {
    FreshTable::SetUp();
    ASSERT_TRUE(folder_.ok());
    target_ = folder_ / "Kelvane.ini";
    CopyText(SettingsPath, target_.c_str());
  }

  jobs_test::TempFolder folder_;
  std::string target_;
};

TEST_F(SettingsDiskTest, ReadsAndWritesTheSameBytes) {
  std::string example = folder_ / "example.ini";
  WriteBytes(example, kExample);
  ReadSettings(example.c_str());
  EXPECT_STREQ(JobTable[0].Title, "Documents");
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
}

TEST_F(SettingsDiskTest, SuccessfulWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  WriteBytes(target_, std::string(5000, 'o'));
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  std::string bytes = ReadBytes(target_);
  EXPECT_EQ(bytes.rfind("Title1=t\r\n", 0), 0u);
  EXPECT_EQ(bytes.find("ooo"), std::string::npos);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsDiskTest, ReplaceThatFailsLeavesTheTargetAndRemovesTheTemporary) {
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directory(target_);
  WriteBytes(folder_ / "Kelvane.ini/keep", "kept");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_TRUE(platform::IsExistingFolder(target_.c_str()));
  EXPECT_EQ(ReadBytes(folder_ / "Kelvane.ini/keep"), "kept");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsDiskTest, TemporaryThatCannotBeCreatedLeavesTheOldFile) {
  WriteBytes(target_, kExample);
  std::filesystem::create_directory(folder_ / "Kelvane.in~");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
  EXPECT_TRUE(platform::IsExistingFolder((folder_ / "Kelvane.in~").c_str()));
}

TEST_F(SettingsDiskTest, ReadOnlyTargetIsLeftUntouched) {
  std::string record = folder_ / "Documents.kvl";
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
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Documents.kvl", "Kelvane.ini"}));
}

TEST_F(SettingsDiskTest, MissingStoreFolderWritesNothing) {
  std::string record = (folder_ / "missing") + "\\Documents.kvl";
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record), "<missing>");
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(SettingsDiskTest, TargetOfTheFullPathLengthIsWritten) {
  // The temporary name is as long as the target, so a 259-byte path still works on Windows.
  std::string record = folder_ / "";
  record += std::string(259 - record.size() - 4, 'r') + ".kvl";
  ASSERT_EQ(record.size(), 259u);
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record).rfind("Title0=\r\n", 0), 0u);
  EXPECT_EQ(folder_.Names().size(), 1u);
}

TEST_F(SettingsDiskTest, ReadsFromAFileLikeFromMemory) {
  std::string path = folder_ / "Kelvane.ini";
  WriteBytes(path, "Title2=Mail\r\nHour2=08:05\r\n");
  ReadSettings(path.c_str());
  EXPECT_STREQ(JobTable[1].Title, "Mail");
  EXPECT_STREQ(JobTable[1].Hour, "08");
  EXPECT_STREQ(JobTable[1].Minute, "05");
}

TEST_F(SettingsDiskTest, MissingEmptyOrZeroByteFilesChangeNothing) {
  std::string empty = folder_ / "empty.ini";
  WriteBytes(empty, "");
  JobSlot fresh[SLOT_COUNT];
  std::memcpy(fresh, JobTable, sizeof fresh);
  ReadSettings((folder_ / "missing.ini").c_str());
  ReadSettings(empty.c_str());
  ReadSettings("");
  EXPECT_EQ(std::memcmp(fresh, JobTable, sizeof fresh), 0);
}

using InitSettingsPathDiskTest = jobs_test::FreshTable;

TEST_F(InitSettingsPathDiskTest, SettingsFileLandsInTheStartFolder) {
  jobs_test::TempFolder folder;
  jobs_test::CurrentFolder inside(folder.path());
  InitSettingsPath();
  std::string start = std::filesystem::current_path().string();
  EXPECT_EQ(std::string(StartFolder), start);
  EXPECT_EQ(std::string(SettingsPath), start + "\\Kelvane.ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(folder / "Kelvane.ini").rfind("Title1=t\r\n", 0), 0u);
}

TEST_F(InitSettingsPathDiskTest, FolderEndingInADoubleByteCharacterGetsItsOwnBackslash) {
  jobs_test::TempFolder folder;
  // "ソ" in Shift_JIS, spelt out so that the case holds whatever the compiler does with literals.
  std::filesystem::path so = folder.path() / "\x83\x5C";
  std::filesystem::create_directory(so);
  jobs_test::CurrentFolder inside(so);
  InitSettingsPath();
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes((so / "Kelvane.ini").string()).rfind("Title1=t\r\n", 0), 0u);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"\x83\x5C"});
}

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

TEST_F(InitSettingsPathDiskTest, StartFolderTooLongForThePathLeavesItEmpty) {
  jobs_test::TempFolder folder;
  std::filesystem::path base = std::filesystem::canonical(folder.path());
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
