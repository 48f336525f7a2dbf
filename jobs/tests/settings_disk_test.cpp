// The settings file on a disk: a replacing write puts a temporary beside the target and moves it
// into the target's place, so a failure at any step leaves the old file; the start folder decides
// where the settings file lives. On the fake file system, which keeps the Windows rules that matter
// here (a folder in the target's place, read-only files, the temporary's place, 259-byte paths,
// the current folder); the Wine tests check the same on the real disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"
#include "jobs_test_support.h"

namespace {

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

// The disk of one case: a folder of its own on the fake file system.
class Disk : public jobs_test::FakeDisk {
 protected:
  std::string ReadBytes(const std::string& path) const {
    return fs_.Exists(path) && !fs_.IsFolder(path) ? fs_.Contents(path) : "<missing>";
  }
  void WriteBytes(const std::string& path, const std::string& bytes) { fs_.AddFile(path, bytes); }

  // The names directly inside folder, sorted.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<platform::ListedEntry> entries;
    fs_.ListFolder((folder + "\\*").c_str(), 1000, entries);
    for (const platform::ListedEntry& entry : entries) {
      std::string name = entry.name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Makes folder and its parents, and makes it the current folder.
  void EnterFolder(const std::string& folder) {
    fs_.AddFolder(folder);
    fs_.SetCurrentFolder(folder);
  }
};

class SettingsDiskTest : public Disk {
 protected:
  void SetUp() override {
    Disk::SetUp();
    fs_.AddFolder(folder_);
    target_ = folder_ + "\\Kelvane.ini";
    CopyText(SettingsPath, target_.c_str());
  }

  std::vector<std::string> Names() { return Disk::Names(folder_); }

  const std::string folder_ = "C:\\work\\disk";
  std::string target_;
};

TEST_F(SettingsDiskTest, ReadsAndWritesTheSameBytes) {
  std::string example = folder_ + "\\example.ini";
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
  EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsDiskTest, ReplaceThatFailsLeavesTheTargetAndRemovesTheTemporary) {
  // A folder in the target's place cannot be replaced by a file.
  fs_.AddFolder(target_);
  WriteBytes(target_ + "\\keep", "kept");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_TRUE(platform::IsExistingFolder(target_.c_str()));
  EXPECT_EQ(ReadBytes(target_ + "\\keep"), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"});
}

TEST_F(SettingsDiskTest, TemporaryThatCannotBeCreatedLeavesTheOldFile) {
  WriteBytes(target_, kExample);
  fs_.AddFolder(folder_ + "\\Kelvane.in~");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(target_), kExample);
  EXPECT_TRUE(platform::IsExistingFolder((folder_ + "\\Kelvane.in~").c_str()));
}

TEST_F(SettingsDiskTest, ReadOnlyTargetIsLeftUntouched) {
  std::string record = folder_ + "\\Documents.kvl";
  fs_.AddFile(record, "old record", platform::kAttributeArchive | platform::kAttributeReadOnly);
  ASSERT_TRUE(platform::IsReadOnlyFile(record.c_str()));
  CopyText(JobTable[0].Title, "Documents");
  WriteJobRecord(record.c_str(), 0);
  fs_.AddFile(target_, "old settings", platform::kAttributeArchive | platform::kAttributeReadOnly);
  WriteSettings();
  EXPECT_EQ(ReadBytes(record), "old record");
  EXPECT_EQ(ReadBytes(target_), "old settings");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Documents.kvl", "Kelvane.ini"}));
}

TEST_F(SettingsDiskTest, MissingStoreFolderWritesNothing) {
  std::string record = folder_ + "\\missing\\Documents.kvl";
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record), "<missing>");
  EXPECT_TRUE(Names().empty());
}

TEST_F(SettingsDiskTest, TargetOfTheFullPathLengthIsWritten) {
  // The temporary name is as long as the target, so a 259-byte path still works on Windows.
  std::string record = folder_ + "\\";
  record += std::string(259 - record.size() - 4, 'r') + ".kvl";
  ASSERT_EQ(record.size(), 259u);
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadBytes(record).rfind("Title0=\r\n", 0), 0u);
  EXPECT_EQ(Names().size(), 1u);
}

TEST_F(SettingsDiskTest, ReadsFromAFileLikeFromMemory) {
  std::string path = folder_ + "\\Kelvane.ini";
  WriteBytes(path, "Title2=Mail\r\nHour2=08:05\r\n");
  ReadSettings(path.c_str());
  EXPECT_STREQ(JobTable[1].Title, "Mail");
  EXPECT_STREQ(JobTable[1].Hour, "08");
  EXPECT_STREQ(JobTable[1].Minute, "05");
}

TEST_F(SettingsDiskTest, MissingEmptyOrZeroByteFilesChangeNothing) {
  std::string empty = folder_ + "\\empty.ini";
  WriteBytes(empty, "");
  JobSlot fresh[SLOT_COUNT];
  std::memcpy(fresh, JobTable, sizeof fresh);
  ReadSettings((folder_ + "\\missing.ini").c_str());
  ReadSettings(empty.c_str());
  ReadSettings("");
  EXPECT_EQ(std::memcmp(fresh, JobTable, sizeof fresh), 0);
}

using InitSettingsPathDiskTest = Disk;

TEST_F(InitSettingsPathDiskTest, SettingsFileLandsInTheStartFolder) {
  const std::string start = "C:\\work\\start";
  EnterFolder(start);
  InitSettingsPath();
  EXPECT_EQ(std::string(StartFolder), start);
  EXPECT_EQ(std::string(SettingsPath), start + "\\Kelvane.ini");
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(start + "\\Kelvane.ini").rfind("Title1=t\r\n", 0), 0u);
}

TEST_F(InitSettingsPathDiskTest, FolderEndingInADoubleByteCharacterGetsItsOwnBackslash) {
  const std::string folder = "C:\\work\\start";
  // "ソ" in Shift_JIS, spelt out so that the case holds whatever the compiler does with literals.
  const std::string so = folder + "\\\x83\x5C";
  EnterFolder(so);
  InitSettingsPath();
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadBytes(so + "\\Kelvane.ini").rfind("Title1=t\r\n", 0), 0u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"\x83\x5C"});
}

// Nested folders under root until the path is exactly length bytes long.
std::string FolderOfLength(const std::string& root, size_t length) {
  std::string path = root;
  while (path.size() < length) {
    size_t rest = length - path.size();
    size_t part = rest <= 101 ? rest - 1 : (rest == 102 ? 99 : 100);
    path += "\\" + std::string(part, 'd');
  }
  return path;
}

TEST_F(InitSettingsPathDiskTest, StartFolderTooLongForThePathLeavesItEmpty) {
  for (size_t length : {247u, 248u}) {
    SCOPED_TRACE(length);
    ResetJobTable();
    std::string deep = FolderOfLength("C:\\work\\start", length);
    EnterFolder(deep);
    InitSettingsPath();
    ASSERT_EQ(std::strlen(StartFolder), length);
    CopyText(JobTable[0].Title, "t");
    WriteSettings();
    bool written = fs_.Exists(deep + "\\Kelvane.ini");
    EXPECT_EQ(written, length == 247u);
    EXPECT_EQ(SettingsPath[0] != 0, length == 247u);
    ReadSettings(SettingsPath);
  }
}

}  // namespace
