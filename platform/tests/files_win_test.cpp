// The file functions with Japanese names. The names are chosen so that 表 and ソ put 0x5C, the
// backslash, in their second byte: a conversion through the wrong code page or a byte-wise path
// split would break them. The same tests run with the system code page 1252 (LANG=C) and 932.

#include "platform/file_system_win.h"

#include "fakes/temp_folder_win.h"
#include "platform/window_text_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

using TempFolder = fakes::WindowsTempFolder;

// Narrow literals are compiled to CP932; wide ones are UTF-16.
const char kFolder[] = "日本語フォルダ";
const wchar_t kFolderWide[] = L"日本語フォルダ";
const char kFile[] = "表示ソフト.txt";
const wchar_t kFileWide[] = L"表示ソフト.txt";

// An unset or empty variable counts as Japanese. Both "C" and names such as "C.UTF-8" must give
// 1252; for other locales nothing is checked.
TEST(CodePage, IsTheOneTheLocaleGives) {
  const char* lang = std::getenv("KELVANE_WINE_LANG");
  if (lang == nullptr || lang[0] == 0 || std::strncmp(lang, "ja_JP", 5) == 0) {
    EXPECT_EQ(GetACP(), 932u);
  } else if (std::strcmp(lang, "C") == 0 || std::strncmp(lang, "C.", 2) == 0) {
    EXPECT_EQ(GetACP(), 1252u);
  }
}

// Five double-byte characters and ".txt" make 10 + 4 = 14 bytes. Compiled as UTF-8, the same
// literal would have 15 + 4 = 19.
TEST(CodePage, LiteralsAreShiftJis) {
  // 表 is 0x95 0x5C in CP932; the tests below rely on it.
  ASSERT_EQ(std::strlen(kFile), 14u);
  // The cast matters where char is signed: the byte 0x95 would otherwise compare as a negative
  // number.
  EXPECT_EQ(static_cast<unsigned char>(kFile[0]), 0x95);
  EXPECT_EQ(kFile[1], '\\');
}

// Keeps the same names in two forms: CP932 for the program's functions and UTF-16 for direct calls
// to Windows. A test can thus act through one and check through the other, so that a conversion
// wrong in both directions does not go unnoticed.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.created());
    folder_ = temp_.Narrow(kFolder);
    // Only the path is made here. Each test that needs the file writes it first.
    file_ = folder_ + "\\" + kFile;
    // Wine stores names in the Unix locale's charset: with LANG=C it cannot spell Japanese names
    // at all, whatever the program does. C.UTF-8 gives the same code page 1252 and can.
    ASSERT_TRUE(platform::CreateFolder(folder_.c_str()))
        << "the Unix locale cannot spell Japanese file names";
  }

  // Writes text to path through the program's functions.
  static bool WriteText(const std::string& path, const char* text) {
    // Binary mode puts the bytes on disk as given; TextModeOpensWithTheMode relies on its "\r\n"
    // arriving unchanged.
    FILE* f = platform::OpenFile(path.c_str(), "wb");
    if (f == nullptr)
      return false;
    bool ok = std::fwrite(text, 1, std::strlen(text), f) == std::strlen(text);
    // The calls stand before "&& ok" so that the flush and the close still happen after a short
    // write.
    ok = platform::FlushFile(f) && ok;
    return std::fclose(f) == 0 && ok;
  }

  static std::string ReadText(const std::string& path) {
    FILE* f = platform::OpenFile(path.c_str(), "rb");
    if (f == nullptr)
      return "(cannot open)";
    // Reads at most 256 bytes, which is enough for the short texts written here.
    char buffer[256];
    size_t length = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return std::string(buffer, length);
  }

  std::wstring WideFile() const { return temp_.Wide(kFolderWide) + L"\\" + kFileWide; }

  TempFolder temp_;
  std::string folder_;
  std::string file_;
};

TEST_F(FilesTest, JapaneseNamesReachTheFileSystemAsThemselves) {
  ASSERT_TRUE(WriteText(file_, "中身"));

  // Seen through the W functions with UTF-16 names, not through the program's conversion.
  DWORD folder_attributes = GetFileAttributesW(temp_.Wide(kFolderWide).c_str());
  // Has to come before the directory check: INVALID_FILE_ATTRIBUTES has every bit set, so a failed
  // call would pass as a folder.
  ASSERT_NE(folder_attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(folder_attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(GetFileAttributesW(WideFile().c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(ReadText(file_), "中身");
  EXPECT_TRUE(platform::IsExistingFolder(folder_.c_str()));
  EXPECT_FALSE(platform::IsExistingFolder(file_.c_str()));
  uint32_t attributes = platform::GetAttributes(file_.c_str());
  ASSERT_NE(attributes, platform::kInvalidAttributes);
  EXPECT_EQ(attributes & platform::kAttributeDirectory, 0u);
}

TEST_F(FilesTest, ListingGivesTheNamesBackAsTheSameBytes) {
  ASSERT_TRUE(WriteText(file_, "x"));
  std::string subfolder = folder_ + "\\ソフト";
  ASSERT_TRUE(platform::CreateFolder(subfolder.c_str()));

  std::set<std::string> files;
  std::set<std::string> folders;
  platform::ListedEntry entry;
  platform::FolderListing* listing = platform::OpenListing((folder_ + "\\*").c_str(), &entry);
  ASSERT_NE(listing, nullptr);
  // OpenListing has already filled entry with the first match, so the body runs before NextEntry
  // is asked for more.
  do {
    bool is_folder = (entry.attributes & platform::kAttributeDirectory) != 0;
    (is_folder ? folders : files).insert(entry.name);
  } while (platform::NextEntry(listing, &entry));
  platform::CloseListing(listing);

  // Compared before "." and ".." are erased, since those two carry the directory attribute and
  // land in the other set.
  EXPECT_EQ(files, std::set<std::string>{kFile});
  folders.erase(".");
  folders.erase("..");
  EXPECT_EQ(folders, std::set<std::string>{"ソフト"});
}

TEST_F(FilesTest, ListingFollowsThePattern) {
  ASSERT_TRUE(WriteText(file_, "x"));
  ASSERT_TRUE(WriteText(folder_ + "\\メモ.doc", "x"));
  platform::ListedEntry entry;
  platform::FolderListing* listing = platform::OpenListing((folder_ + "\\*.txt").c_str(), &entry);
  ASSERT_NE(listing, nullptr);
  EXPECT_STREQ(entry.name, kFile);
  EXPECT_FALSE(platform::NextEntry(listing, &entry));
  platform::CloseListing(listing);

  // Null has two causes here: a folder that exists but holds no match, and a folder that does not
  // exist.
  EXPECT_EQ(platform::OpenListing((folder_ + "\\*.lzh").c_str(), &entry), nullptr);
  EXPECT_EQ(platform::OpenListing((folder_ + "\\無い\\*").c_str(), &entry), nullptr);
}

TEST_F(FilesTest, ListingSkipsNamesWithoutACp932Form) {
  // Korean has no CP932 form: the converted name would be "?.txt", which opens nothing, and the
  // locked-file scan would take it for a locked file.
  HANDLE h = CreateFileW((temp_.Wide(kFolderWide) + L"\\한.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  platform::ListedEntry entry;
  // Windows does find a match, but TakeEntry refuses its name and NextUsable reaches the end, so
  // the listing counts as empty.
  EXPECT_EQ(platform::OpenListing((folder_ + "\\*.txt").c_str(), &entry), nullptr);

  ASSERT_TRUE(WriteText(file_, "x"));
  // Now two files match, in whatever order Windows gives them. The Korean name is passed over
  // either in OpenListing or in the NextEntry call below.
  platform::FolderListing* listing = platform::OpenListing((folder_ + "\\*.txt").c_str(), &entry);
  ASSERT_NE(listing, nullptr);
  EXPECT_STREQ(entry.name, kFile);
  EXPECT_FALSE(platform::NextEntry(listing, &entry));
  platform::CloseListing(listing);
}

// Whatever another program holds the file with, the cheap open and fopen(path, "r") agree.
TEST_F(FilesTest, CanOpenForReadingMeetsEveryLockAsFopenDoes) {
  // One way to hold the file, and whether a reader that shares reading and writing, but not
  // deletion, gets in meanwhile.
  struct Holder {
    DWORD access, share;
    bool opens;
  };
  // Sharing is checked both ways. The holder must share reading: GENERIC_WRITE with
  // FILE_SHARE_WRITE does not, so the open fails. The reader must share whatever access the holder
  // has: writing is shared, so GENERIC_WRITE with FILE_SHARE_READ lets it in, but DELETE is not,
  // so the last row fails although its holder shares reading.
  const Holder holders[] = {
      {GENERIC_READ, 0, false},
      {GENERIC_WRITE, 0, false},
      {GENERIC_WRITE, FILE_SHARE_WRITE, false},
      {GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
  };
  ASSERT_TRUE(WriteText(file_, "x"));
  std::wstring wide = WideFile();
  for (const Holder& h : holders) {
    SCOPED_TRACE(testing::Message() << std::hex << h.access << " " << h.share);
    // Stays open through both attempts and is closed at the end of the round, or the next holder's
    // own open could meet this lock.
    HANDLE held = CreateFileW(wide.c_str(), h.access, h.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FILE* f = platform::OpenFile(file_.c_str(), "r");
    EXPECT_EQ(f != nullptr, h.opens);
    if (f != nullptr)
      std::fclose(f);
    EXPECT_EQ(platform::CanOpenForReading(file_.c_str()), h.opens);
    CloseHandle(held);
  }
  // With no holder left the file opens. A missing file gives false as well, so false alone does
  // not prove a lock.
  EXPECT_TRUE(platform::CanOpenForReading(file_.c_str()));
  EXPECT_FALSE(platform::CanOpenForReading((folder_ + "\\無い.txt").c_str()));
}

TEST_F(FilesTest, ReplaceFileTakesThePlaceOfTheTarget) {
  std::string fresh = folder_ + "\\表示ソフト.new";
  ASSERT_TRUE(WriteText(file_, "old"));
  ASSERT_TRUE(WriteText(fresh, "new"));
  ASSERT_TRUE(platform::ReplaceFile(fresh.c_str(), file_.c_str()));
  EXPECT_EQ(ReadText(file_), "new");
  EXPECT_EQ(platform::GetAttributes(fresh.c_str()), platform::kInvalidAttributes);

  // The first move used up the source, so this one fails, and the target must keep its contents.
  EXPECT_FALSE(platform::ReplaceFile(fresh.c_str(), file_.c_str()));
  EXPECT_EQ(ReadText(file_), "new");
}

TEST_F(FilesTest, RemoveFileAndMissingPaths) {
  ASSERT_TRUE(WriteText(file_, "x"));
  EXPECT_TRUE(platform::RemoveFile(file_.c_str()));
  EXPECT_FALSE(platform::RemoveFile(file_.c_str()));
  EXPECT_EQ(platform::GetAttributes(file_.c_str()), platform::kInvalidAttributes);
  // An empty path is answered by GetAttributes itself, before any call to Windows.
  EXPECT_EQ(platform::GetAttributes(""), platform::kInvalidAttributes);
  EXPECT_FALSE(platform::IsExistingFolder(file_.c_str()));
  EXPECT_FALSE(platform::IsReadOnlyFile(file_.c_str()));
  EXPECT_EQ(platform::OpenFile(file_.c_str(), "rb"), nullptr);
  EXPECT_FALSE(platform::CreateFolder(folder_.c_str()));  // it exists already
}

TEST_F(FilesTest, ReadOnlyFilesAndFoldersWithOtherAttributes) {
  ASSERT_TRUE(WriteText(file_, "x"));
  EXPECT_FALSE(platform::IsReadOnlyFile(file_.c_str()));
  // Set through the W function, since the program's file functions only read attributes.
  ASSERT_TRUE(SetFileAttributesW(WideFile().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(platform::IsReadOnlyFile(file_.c_str()));

  // A read-only, hidden folder is still a folder and never a read-only file.
  std::wstring folder = temp_.Wide(kFolderWide);
  ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(platform::IsExistingFolder(folder_.c_str()));
  // The read-only bit is set on this folder, so the answer must also depend on its being a folder.
  EXPECT_FALSE(platform::IsReadOnlyFile(folder_.c_str()));
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FilesTest, TextModeOpensWithTheMode) {
  // Four bytes on disk. Reading with "rt" turns "\r\n" into a single "\n", so three come back,
  // which shows that the mode letters reach the C library.
  ASSERT_TRUE(WriteText(file_, "a\r\nb"));
  FILE* f = platform::OpenFile(file_.c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  size_t length = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, length), "a\nb");
}

// The current directory belongs to the whole process, so it is saved before the change and put
// back after each test.
class CurrentFolderTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    GetCurrentDirectoryW(MAX_PATH, saved_);
    ASSERT_TRUE(SetCurrentDirectoryW(temp_.Wide(kFolderWide).c_str()));
  }
  // Runs before temp_ is destroyed. Windows does not delete a folder that is still a process's
  // current directory.
  void TearDown() override { SetCurrentDirectoryW(saved_); }

  wchar_t saved_[MAX_PATH] = {};
};

TEST_F(CurrentFolderTest, ComesBackAsCp932) {
  char buffer[260];
  ASSERT_TRUE(platform::GetCurrentFolder(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), folder_);
}

TEST_F(CurrentFolderTest, FailsEmptyWhenItDoesNotFit) {
  char buffer[260];
  // The bytes of the path and its NUL. A path of 40 bytes fits a size of 41; with 40 only 39 are
  // left for the name, and the call fails.
  int exact = static_cast<int>(folder_.size()) + 1;
  ASSERT_TRUE(platform::GetCurrentFolder(buffer, exact));
  EXPECT_EQ(std::string(buffer), folder_);

  // Overwrites the path left by the successful call, so that the NUL found below must come from
  // the failing one.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(platform::GetCurrentFolder(buffer, exact - 1));
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(FilesTest, CurrentFolderWithoutACp932FormIsRefused) {
  std::wstring korean = temp_.Wide(L"한");
  ASSERT_TRUE(CreateDirectoryW(korean.c_str(), nullptr));
  wchar_t saved[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryW(korean.c_str()));
  char buffer[260];
  bool ok = platform::GetCurrentFolder(buffer, sizeof buffer);
  // Put back before the results are checked, so the process has left the folder whatever they are.
  SetCurrentDirectoryW(saved);
  EXPECT_FALSE(ok);
  // The buffer was never initialised, so this holds only because GetCurrentFolder empties it
  // before it can fail.
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
