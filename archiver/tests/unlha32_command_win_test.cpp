// UNLHA32.dll end to end under Wine: the program's four command lines on folders with Japanese
// names, checked by extracting again and comparing bytes.

#include <gtest/gtest.h>

#include <cstring>

#include "archiver/format/result.h"
#include "archiver/tests/unlha32_win_test.h"

namespace {

using unlha32_test::BackupLine;
using unlha32_test::Cp932;
using unlha32_test::Exists;
using unlha32_test::LoadArchiver;
using unlha32_test::ReadBytes;
using unlha32_test::RestoreLine;
using unlha32_test::RunArchiver;
using unlha32_test::SampleText;
using unlha32_test::SetAge;
using unlha32_test::Snapshot;
using unlha32_test::WriteBytes;

// Names chosen for their second bytes: 表, ソ and 能 end in 0x5C, the backslash.
const wchar_t kTitle[] = L"表計算";

// Each test builds a tree under backup_, packs it through the DLL into store_, restores it and
// compares the files on disk. The folders and scratch_ come from the base class.
class ArchiverCommandTest : public unlha32_test::BackupFoldersTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can call command and
    // busy without checking the pointers again.
    ASSERT_NE(LoadArchiver().command, nullptr) << "UNLHA32.dll or its ordinal 1 is missing";
    ASSERT_NE(LoadArchiver().busy, nullptr) << "ordinal 10 is missing";
    MakeFolders();
  }

  // The tree mixes a plain ASCII name, names with 0x5C as a second byte (ソ is 0x83 0x5C in code
  // page 932), files at three depths and an empty file. Some tests erase single entries of it by
  // name from their expected snapshot, so a changed name here must be changed there too.
  void WriteSampleTree() {
    ASSERT_TRUE(WriteBytes(backup_ + L"\\表示.txt", "hyouji\r\n"));
    ASSERT_TRUE(WriteBytes(backup_ + L"\\readme.txt", SampleText(3000, 1)));
    ASSERT_TRUE(WriteBytes(backup_ + L"\\ソース\\予定表.doc", SampleText(200000, 2)));
    ASSERT_TRUE(WriteBytes(backup_ + L"\\ソース\\能力\\報告.txt", SampleText(50000, 3)));
    ASSERT_TRUE(WriteBytes(backup_ + L"\\ソース\\空.dat", ""));
  }

  // Must name the same file as the command lines built from store_ and kTitle, because one test
  // puts an archive there itself and then calls Restore.
  std::wstring Archive() const { return store_ + L"\\" + kTitle + L".lzh"; }

  // Returns the DLL's own code, 0 for success. exclusion is a finished piece of command line, with
  // its leading space and quotes, and is empty when nothing is left out.
  int Backup(const char* verb, const char* pattern, const std::string& exclusion = "") {
    return RunArchiver(nullptr, BackupLine(verb, store_, kTitle, backup_, pattern, exclusion));
  }
  int Restore(const char* update_switch, const std::wstring& target) {
    return RunArchiver(nullptr, RestoreLine(update_switch, store_, kTitle, target));
  }
};

TEST_F(ArchiverCommandTest, BindsByOrdinalAndIdlesBetweenCommands) {
  EXPECT_EQ(LoadArchiver().busy(), FALSE);
  FARPROC by_name = GetProcAddress(LoadArchiver().module, "ArchiverCommand");
  // Both pointers are cast to void* because their function types differ; equal addresses show that
  // the exported name and the ordinal lead to the same function.
  EXPECT_EQ(reinterpret_cast<void*>(by_name), reinterpret_cast<void*>(LoadArchiver().command));
}

TEST_F(ArchiverCommandTest, AddThenExtractRestoresEveryFile) {
  WriteSampleTree();
  ASSERT_EQ(Backup("a", "*.*"), 0);
  ASSERT_TRUE(Exists(Archive()));
  ASSERT_EQ(Restore("-c1", restore_), 0);
  // Snapshots map relative paths to contents, so one comparison finds missing, extra and altered
  // files alike.
  EXPECT_EQ(Snapshot(restore_), Snapshot(backup_));

  // Left for a peer reader (lhasa) run by the next ctest step.
  std::wstring peer = unlha32_test::WinePathFromEnv(L"KELVANE_PEER_ARCHIVE");
  // The copy is made only when the variable is set. FALSE lets CopyFileW replace an archive left
  // by an earlier run.
  if (!peer.empty()) {
    EXPECT_TRUE(CopyFileW(Archive().c_str(), peer.c_str(), FALSE));
  }
}

TEST_F(ArchiverCommandTest, PatternPicksMatchingFilesInEveryFolder) {
  WriteSampleTree();
  ASSERT_EQ(Backup("a", "*.txt"), 0);
  ASSERT_EQ(Restore("-c1", restore_), 0);
  std::map<std::wstring, std::string> expected = Snapshot(backup_);
  // What remains is 表示.txt, readme.txt and 報告.txt; the last lies two folders down, which shows
  // that the pattern is applied below the base folder as well.
  expected.erase(L"ソース\\予定表.doc");
  expected.erase(L"ソース\\空.dat");
  EXPECT_EQ(Snapshot(restore_), expected);
}

TEST_F(ArchiverCommandTest, ExclusionLeavesOutTheNamedFile) {
  WriteSampleTree();
  // The switch and the full path share one pair of quotes, so that they stay a single argument.
  // The path holds ソ and 表, whose second bytes look like backslashes to a parser that goes byte by
  // byte.
  std::string exclusion = " \"-jx" + Cp932(backup_) + "\\" + Cp932(L"ソース\\予定表.doc") + "\"";
  ASSERT_EQ(Backup("a", "*.*", exclusion), 0);
  ASSERT_EQ(Restore("-c1", restore_), 0);
  std::map<std::wstring, std::string> expected = Snapshot(backup_);
  expected.erase(L"ソース\\予定表.doc");
  EXPECT_EQ(Snapshot(restore_), expected);
}

TEST_F(ArchiverCommandTest, UpdateTakesOnlyFilesNewerThanTheirStoredCopies) {
  WriteSampleTree();
  SetAge(backup_ + L"\\表示.txt", -7200);
  SetAge(backup_ + L"\\readme.txt", -7200);
  ASSERT_EQ(Backup("a", "*.*"), 0);
  ASSERT_TRUE(WriteBytes(backup_ + L"\\表示.txt", "newer\r\n"));
  // The age is set after the write, since writing moves the file's time to now.
  SetAge(backup_ + L"\\表示.txt", -60);
  ASSERT_TRUE(WriteBytes(backup_ + L"\\readme.txt", "older\r\n"));
  SetAge(backup_ + L"\\readme.txt", -36000);
  ASSERT_TRUE(WriteBytes(backup_ + L"\\新規.txt", "added\r\n"));

  ASSERT_EQ(Backup("u", "*.*"), 0);
  ASSERT_EQ(Restore("-c1", restore_), 0);
  EXPECT_EQ(ReadBytes(restore_ + L"\\表示.txt"), "newer\r\n");
  EXPECT_EQ(ReadBytes(restore_ + L"\\readme.txt"), SampleText(3000, 1));
  EXPECT_EQ(ReadBytes(restore_ + L"\\新規.txt"), "added\r\n");
}

// A file that another program holds open without sharing is left out, with 0x8025, and the
// archive keeps the copy it had of it; the other changed file goes in.
TEST_F(ArchiverCommandTest, AFileHeldWithoutSharingKeepsItsStoredCopy) {
  WriteSampleTree();
  ASSERT_EQ(Backup("a", "*.*"), 0);
  const std::wstring held = backup_ + L"\\ソース\\能力\\報告.txt";
  // The new content has to be written before the file is locked: with a share mode of 0, the test
  // could not open it a second time either.
  ASSERT_TRUE(WriteBytes(held, "changed, but held\r\n"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\表示.txt", "changed\r\n"));
  HANDLE lock = CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  int result = Backup("a", "*.*");
  // Released before the first check, so that a failing assertion cannot leave the file locked.
  CloseHandle(lock);
  EXPECT_EQ(result, static_cast<int>(lzh::kErrorWorkFile));
  ASSERT_EQ(Restore("-c1", restore_), 0);
  // The text from the first backup, not the "changed, but held" line that was on disk during the
  // second.
  EXPECT_EQ(ReadBytes(restore_ + L"\\ソース\\能力\\報告.txt"), SampleText(50000, 3));
  EXPECT_EQ(ReadBytes(restore_ + L"\\表示.txt"), "changed\r\n");
  EXPECT_EQ(ReadBytes(restore_ + L"\\ソース\\予定表.doc"), SampleText(200000, 2));
}

TEST_F(ArchiverCommandTest, ExtractOverwritesAlwaysWithC1AndOnlyOlderFilesWithD1) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\表示.txt", "stored A\r\n"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\能力.txt", "stored B\r\n"));
  SetAge(backup_ + L"\\表示.txt", -7200);
  SetAge(backup_ + L"\\能力.txt", -7200);
  ASSERT_EQ(Backup("a", "*.*"), 0);

  // In the folder now: one file changed later than its stored copy, one earlier.
  auto prepare = [this] {
    ASSERT_TRUE(WriteBytes(backup_ + L"\\表示.txt", "newer on disk\r\n"));
    SetAge(backup_ + L"\\表示.txt", -60);
    ASSERT_TRUE(WriteBytes(backup_ + L"\\能力.txt", "older on disk\r\n"));
    SetAge(backup_ + L"\\能力.txt", -36000);
  };
  prepare();
  // The stored copies are at -7200. 表示.txt on disk at -60 is later and stays; 能力.txt at -36000 is
  // earlier and is overwritten.
  ASSERT_EQ(Restore("-d1", backup_), 0);
  EXPECT_EQ(ReadBytes(backup_ + L"\\表示.txt"), "newer on disk\r\n");
  EXPECT_EQ(ReadBytes(backup_ + L"\\能力.txt"), "stored B\r\n");

  // The -d1 restore has just replaced 能力.txt, so both files are put back to their starting state
  // before -c1 is tried.
  prepare();
  ASSERT_EQ(Restore("-c1", backup_), 0);
  EXPECT_EQ(ReadBytes(backup_ + L"\\表示.txt"), "stored A\r\n");
  EXPECT_EQ(ReadBytes(backup_ + L"\\能力.txt"), "stored B\r\n");
}

// The times and attributes set on a restored file, whether its folder is new or was there, and
// the folders' own times once their files are in.
TEST_F(ArchiverCommandTest, ExtractGivesEachFileItsStoredTimesAndAttributes) {
  struct Case {
    const wchar_t* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {L"表示.txt", FILE_ATTRIBUTE_ARCHIVE},
      {L"ソース\\隠し.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {L"ソース\\読取専用.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {L"ソース\\能力\\報告.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
  };
  auto write_time = [](const std::wstring& path) {
    // Joins the two 32-bit halves of the FILETIME into one count of 100 ns units. data starts
    // zeroed, so a path whose attributes cannot be read gives 0.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
  };
  for (const Case& c : cases) {
    std::wstring path = backup_ + L"\\" + c.name;
    ASSERT_TRUE(WriteBytes(path, SampleText(5000, 4)));
    SetAge(path, -86400);
    // Attributes go on last, because a read-only file can no longer be opened for writing.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
  }
  const std::wstring folders[] = {L"ソース", L"ソース\\能力"};
  // Folder times are set once all files are in, as creating a file changes its folder's time. The
  // two ages differ, so a mix-up between the folders would show.
  SetAge(backup_ + L"\\" + folders[0], -2 * 86400);
  SetAge(backup_ + L"\\" + folders[1], -5 * 86400);
  ASSERT_EQ(Backup("a", "*.*"), 0);
  std::wstring fresh = restore_ + L"\\new";
  ASSERT_EQ(Restore("-c1", fresh), 0);  // every folder made by the restore
  // Over older files of other content, in folders that are there.
  CreateDirectoryW((restore_ + L"\\ソース").c_str(), nullptr);
  // CreateDirectoryW makes one level only, so the outer folder has to come first.
  CreateDirectoryW((restore_ + L"\\ソース\\能力").c_str(), nullptr);
  for (const Case& c : cases) {
    std::wstring path = restore_ + L"\\" + c.name;
    ASSERT_TRUE(WriteBytes(path, "older"));
    SetAge(path, -3 * 86400);
  }
  ASSERT_EQ(Restore("-c1", restore_), 0);
  for (const std::wstring& target : {fresh, restore_}) {
    for (const Case& c : cases) {
      std::wstring from = backup_ + L"\\" + c.name, to = target + L"\\" + c.name;
      EXPECT_EQ(ReadBytes(to), ReadBytes(from)) << Cp932(to);
      // The masked flag can be inherited from the folder a file is created in, so it says nothing
      // about what the archive stored.
      EXPECT_EQ(GetFileAttributesW(to.c_str()) & ~FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, c.attributes)
          << Cp932(to);
      // Stored with a resolution of 100 ns: the same time comes back.
      EXPECT_EQ(write_time(to), write_time(from)) << Cp932(to);
    }
    for (const std::wstring& folder : folders) {
      std::wstring from = backup_ + L"\\" + folder, to = target + L"\\" + folder;
      EXPECT_EQ(write_time(to), write_time(from)) << Cp932(to);
    }
  }
  // Back to normal attributes in all three trees, since Windows refuses to delete a read-only file
  // and the scratch folder has to go.
  for (const std::wstring& target : {backup_, fresh, restore_}) {
    for (const Case& c : cases)
      SetFileAttributesW((target + L"\\" + c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(ArchiverCommandTest, NamesOutsideCodePage932KeepTheirOwnNames) {
  // Escaped: the assertion macros also print their argument as code page 932 text.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\\x1E9E-gro\x00DF.txt", "sharp s\r\n"));
  // A hex escape takes in every hex digit that follows it, so the character after one must not be
  // 0-9 or a-f unless it belongs to the code.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\\xD55C\xAD6D\xC5B4\\\xBA54\xBAA8.txt", "hangul\r\n"));
  // A surrogate pair, U+1F600: one character in two wchar_t units, which must come back together.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\\xD83D\xDE00.txt", "emoji\r\n"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\日本語.txt", "kanji\r\n"));
  ASSERT_EQ(Backup("a", "*.*"), 0);
  ASSERT_EQ(Restore("-c1", restore_), 0);
  EXPECT_EQ(Snapshot(restore_), Snapshot(backup_));
}

TEST_F(ArchiverCommandTest, PathsLongerThanMaxPathArchiveAndRestore) {
  std::wstring relative;
  for (int level = 0; level < 6; ++level) {
    // Six folders of 40 characters and a backslash make 246, and the file name adds 6, so the
    // relative path has 252 characters. The assertion below checks that the base folder carries
    // the total past MAX_PATH.
    relative += std::wstring(40, static_cast<wchar_t>(L'あ' + level)) + L"\\";
  }
  relative += L"深い.txt";
  ASSERT_GT(backup_.size() + relative.size(), static_cast<size_t>(MAX_PATH));
  // The prefix lifts the MAX_PATH limit for the test's own file calls. The DLL is given the plain
  // folder and has to cope with the length itself.
  ASSERT_TRUE(WriteBytes(L"\\\\?\\" + backup_ + L"\\" + relative, "deep\r\n"));
  ASSERT_EQ(Backup("a", "*.*"), 0);
  ASSERT_EQ(Restore("-c1", restore_), 0);
  EXPECT_EQ(ReadBytes(L"\\\\?\\" + restore_ + L"\\" + relative), "deep\r\n");
}

TEST_F(ArchiverCommandTest, HostileArchiveWritesNothingOutsideTheTarget) {
  std::wstring corpus = unlha32_test::WinePathFromEnv(L"KELVANE_SOURCE_DIR");
  std::wstring hostile = corpus + L"\\..\\shared\\lzh-corpus\\regression\\dotdot.lzh";
  if (corpus.empty() || !Exists(hostile)) {
    GTEST_SKIP() << "the LZH corpus is not here";
  }
  ASSERT_TRUE(CopyFileW(hostile.c_str(), Archive().c_str(), FALSE));
  // The target lies one level below restore_, and the snapshot covers the whole scratch folder, so
  // a member that climbs out through ".." can be seen.
  std::wstring target = restore_ + L"\\中";
  CreateDirectoryW(target.c_str(), nullptr);
  int result = Restore("-c1", target);
  EXPECT_GE(result, 0x8000);
  std::map<std::wstring, std::string> everything = Snapshot(scratch_.path());
  for (const auto& [path, bytes] : everything) {
    EXPECT_EQ(path.find(L"evil"), std::wstring::npos) << Cp932(path);
  }
}

TEST_F(ArchiverCommandTest, OutputStaysInsideItsBuffer) {
  WriteSampleTree();
  ASSERT_EQ(Backup("a", "*.*"), 0);
  std::string list = "l \"" + Cp932(Archive()) + "\"";
  // The buffer has 80 bytes and the largest size passed is 64, so at least 16 '#' bytes always
  // stand behind the part the DLL may use. Both a command that succeeds and one that fails are
  // tried.
  for (DWORD size : {0u, 1u, 2u, 64u}) {
    char buffer[80];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(LoadArchiver().command(nullptr, list.c_str(), buffer, size), 0);
    EXPECT_EQ(LoadArchiver().command(nullptr, "z", buffer, size), lzh::kErrorCommand);
    for (size_t i = size; i < sizeof(buffer); ++i) {
      ASSERT_EQ(buffer[i], '#') << "size " << size << ", byte " << i;
    }
    // At size 0 not even a terminator may be written, so there is no string to measure. At size 1
    // only the empty string fits.
    if (size > 0) {
      EXPECT_LT(std::strlen(buffer), size);
    }
  }
  EXPECT_EQ(LoadArchiver().command(nullptr, list.c_str(), nullptr, 0), 0);
}

TEST_F(ArchiverCommandTest, BadCommandLinesGiveTheirCodes) {
  std::string archive = "\"" + Cp932(store_) + "\\a.lzh\"";
  // Ends in a backslash right before the closing quote. That quote must still close the argument,
  // not count as escaped.
  std::string base = " \"" + Cp932(backup_) + "\\\"";
  struct Case {
    std::string line;
    int code;
  } cases[] = {
      {"z -d1r1 " + archive + base + " *.*", lzh::kErrorCommand},
      {"", lzh::kErrorCommand},
      {"a", lzh::kErrorNoArchiveName},
      {"a -d1r1", lzh::kErrorNoArchiveName},
      {"a -d1r1 \"\"" + base + " *.*", lzh::kErrorNoArchiveName},
      {"a -d1r1 " + archive, lzh::kErrorFileNameRequired},
      {"a -d1r1 " + archive + base, lzh::kErrorFileNameRequired},
      // The quote after the base folder's backslash is never closed.
      {"a -d1r1 \"" + Cp932(store_) + "\\a.lzh " + base + " *.*", lzh::kErrorCommand},
      // A lead byte with no second byte is not code page 932.
      {"a -d1r1 " + archive + " \"\x81\" *.*", lzh::kErrorCommand},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunArchiver(nullptr, c.line), c.code) << c.line;
  }
  EXPECT_EQ(LoadArchiver().command(nullptr, nullptr, nullptr, 0), lzh::kErrorCommand);
  // A refused line must not leave behind the archive it named.
  EXPECT_FALSE(Exists(store_ + L"\\a.lzh"));
}

TEST_F(ArchiverCommandTest, MissingArchiveToExtractIsAnError) {
  int result = Restore("-c1", restore_);
  // Any code from 0x8000 up counts as an error here; the test does not fix which one.
  EXPECT_GE(result, 0x8000);
  EXPECT_TRUE(Snapshot(restore_).empty());
}

}  // namespace
