// The settings file on a real Windows file system under Wine: a start folder with a Japanese name
// whose last byte is 0x5C, a read-only target, a folder in the target's or the temporary's place,
// and a target of the full 259 bytes.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fakes/temp_folder_win.h"
#include "jobs/job_table.h"
#include "jobs/settings_file.h"
#include "jobs/text_fields.h"

namespace {

// Prepares files and folders in a temporary folder with wide Win32 calls, runs the settings code
// on the narrow spelling of the same paths, then looks at the disk through wide calls again, so
// that the checks do not lean on narrow path handling. The settings code works on globals:
// SettingsPath has to be set, by InitSettingsPath or CopyText, after the reset and before
// WriteSettings. WriteJobRecord takes its path as an argument instead.
std::string ReadWide(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<missing>";
  char buffer[4096];
  DWORD got = 0;
  std::string bytes;
  // At the end of the file ReadFile succeeds with zero bytes, so the count, not the result, ends a
  // normal read.
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A fatal assertion leaves only this function, so the calling test still runs on after a failed
  // open.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

class SettingsFileWinTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetJobTable();
    ASSERT_TRUE(temp_.created());
  }
  void TearDown() override {
    // Windows does not remove a folder that is a current directory, so the old one comes back
    // before temp_ is destroyed.
    SetCurrentDirectoryW(saved_.c_str());
    ResetJobTable();
  }

  fakes::WindowsTempFolder temp_;
  std::wstring saved_ = [] {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder);
  }();
};

TEST_F(SettingsFileWinTest, StartFolderWithAJapaneseNameHoldsTheSettingsFile) {
  // ソ ends in 0x5C: the path still gets its own backslash before the name.
  std::wstring folder = temp_.Wide(L"設定ソ");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << "the locale cannot spell the name";
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  InitSettingsPath();
  EXPECT_EQ(std::string(SettingsPath), temp_.Narrow("設定ソ\\Kelvane.ini"));
  CopyText(JobTable[2].Title, "日本語の表題");
  WriteSettings();
  EXPECT_EQ(ReadWide(folder + L"\\Kelvane.ini").rfind("Title3=日本語の表題\r\n", 0), 0u);
  // Clears the title from memory, so the one compared below can only come from the file.
  ResetJobTable();
  CopyText(SettingsPath, temp_.Narrow("設定ソ\\Kelvane.ini").c_str());
  ReadSettings(SettingsPath);
  EXPECT_STREQ(JobTable[2].Title, "日本語の表題");
}

TEST_F(SettingsFileWinTest, ReadOnlyTargetIsLeftUntouched) {
  std::wstring target = temp_.Wide(L"Kelvane.ini");
  WriteWide(target, "old settings");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  CopyText(SettingsPath, temp_.Narrow("Kelvane.ini").c_str());
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadWide(target), "old settings");
  // The temporary's name is the target's with the last byte turned into ~; invalid attributes mean
  // that nothing is left under it.
  EXPECT_EQ(GetFileAttributesW(temp_.Wide(L"Kelvane.in~").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileWinTest, FolderInTheTargetsPlaceIsLeftAndTheTemporaryRemoved) {
  std::wstring target = temp_.Wide(L"Kelvane.ini");
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  WriteWide(target + L"\\keep", "kept");
  CopyText(SettingsPath, temp_.Narrow("Kelvane.ini").c_str());
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(ReadWide(target + L"\\keep"), "kept");
  EXPECT_EQ(GetFileAttributesW(temp_.Wide(L"Kelvane.in~").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileWinTest, TemporaryThatCannotBeCreatedLeavesTheOldFile) {
  std::wstring target = temp_.Wide(L"Kelvane.ini");
  WriteWide(target, "old settings");
  // A folder of the temporary's name stops a file from being created there.
  ASSERT_TRUE(CreateDirectoryW(temp_.Wide(L"Kelvane.in~").c_str(), nullptr));
  CopyText(SettingsPath, temp_.Narrow("Kelvane.ini").c_str());
  CopyText(JobTable[0].Title, "t");
  WriteSettings();
  EXPECT_EQ(ReadWide(target), "old settings");
}

TEST_F(SettingsFileWinTest, TargetOfTheFullPathLengthIsWritten) {
  // The temporary name is as long as the target, so a 259-byte path still works.
  std::string record = temp_.Narrow("");
  // Four bytes go to .kvl: a 40-byte prefix leaves 259 - 40 - 4 = 215 letters.
  size_t fill = 259 - record.size() - 4;
  record += std::string(fill, 'r') + ".kvl";
  ASSERT_EQ(record.size(), 259u);
  WriteJobRecord(record.c_str(), 0);
  EXPECT_EQ(ReadWide(temp_.Wide(std::wstring(fill, L'r') + L".kvl")).rfind("Title0=\r\n", 0), 0u);
}

}  // namespace
