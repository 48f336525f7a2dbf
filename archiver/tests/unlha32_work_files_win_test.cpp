// UNLHA32.dll's work files under Wine: a second writer on one archive is refused while the first
// is at work and readers go on, temporary names never take a user's file or a member's name, and a
// member too deep for Windows is refused at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"
#include "archiver/tests/unlha32_win_test.h"

namespace {

using unlha32_test::Cp932;
using unlha32_test::Exists;
using unlha32_test::LoadArchiver;
using unlha32_test::ReadBytes;
using unlha32_test::RunArchiver;
using unlha32_test::SampleText;
using unlha32_test::Snapshot;
using unlha32_test::WriteBytes;

// Checks what the DLL does with its temporary files and its lock while archives are written,
// replaced and extracted. The two tests with a writer thread start a command there, poll the store
// until a temporary file shows that it is at work, and then act on the same archive. Commands that
// must overlap it go through a second loaded copy of the DLL, since one copy runs one command at a
// time. Where a test needs repeated or impossible member names, it writes the archive directly
// from a list of these path and data pairs.
struct Member {
  std::string path;  // '\\' between names
  std::string data;
};

class ArchiverWorkFilesTest : public unlha32_test::BackupFoldersTest {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadArchiver().command, nullptr);
    MakeFolders(L"元");
  }
  std::wstring Archive() const { return store_ + L"\\job.lzh"; }
  // The verb brings its switches along, and the folder is the source of an add or the target of an
  // extract. Line("x -c1", restore_) gives x -c1, the quoted archive, the quoted folder with a
  // closing backslash, and *.*.
  std::string Line(const char* verb, const std::wstring& folder) const {
    return std::string(verb) + " \"" + Cp932(Archive()) + "\" \"" + Cp932(folder) + "\\\" *.*";
  }
  // The temporary files (not the lock) in a folder.
  std::vector<std::wstring> TempFiles(const std::wstring& folder) const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // The search fails when nothing matches, which leaves the list empty.
    HANDLE find = FindFirstFileW((folder + L"\\~lzh*.tmp").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        names.push_back(data.cFileName);
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    return names;
  }
  // Writes members under exactly the paths given.
  bool BuildArchive(const std::vector<Member>& members) {
    FILE* out = _wfopen(Archive().c_str(), L"wb+");
    if (out == nullptr) {
      return false;
    }
    int code;
    {
      // The inner scope ends the writer before its file is closed.
      lzh::ArchiveWriter writer(out, lzh::Method::kLh5, 1);
      for (size_t i = 0; i < members.size(); ++i) {
        // Source files are named by index, so members may share a path, or have one that Windows
        // could not create. They lie outside the source and restore folders and stay out of their
        // snapshots.
        std::wstring source = scratch_.path() + L"\\member" + std::to_wstring(i);
        if (!WriteBytes(source, members[i].data)) {
          return false;
        }
        lzh::NewMember m;
        m.path = members[i].path;
        for (char& c : m.path) {
          c = c == '\\' ? lzh::kPathSeparator : c;
        }
        m.size = members[i].data.size();
        m.mtime = 1700000000;
        // The path is captured by value, because the writer may call the opener after this pass of
        // the loop has ended.
        writer.AddFile(m, [source] { return _wfopen(source.c_str(), L"rb"); });
      }
      code = writer.Finish();
    }
    // The close comes first in the condition, so it happens whatever the writer returned, and a
    // failed last flush counts as a failure.
    return std::fclose(out) == 0 && code == lzh::kOk;
  }
};

// A second copy of the DLL: its own busy flag, so two commands run at once in this process, as
// they would in two programs.
lzh::Result RunSecondCopy(const std::wstring& folder, const std::string& line) {
  // Copied and loaded on the first call only; later calls reuse the handle and ignore folder. The
  // copy needs a file of its own, because loading the same file again would return the module
  // already loaded, with the same globals.
  static HMODULE copy = [&folder] {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(LoadArchiver().module, path, MAX_PATH);
    std::wstring second = folder + L"\\UNLHA32B.dll";
    CopyFileW(path, second.c_str(), FALSE);
    return LoadLibraryW(second.c_str());
  }();
  if (copy == nullptr) {
    return lzh::kErrorMemory;
  }
  auto command = reinterpret_cast<unlha32::CommandFunction>(
      reinterpret_cast<void*>(GetProcAddress(copy, MAKEINTRESOURCEA(unlha32::kCommandOrdinal))));
  char output[64];
  return static_cast<lzh::Result>(command(nullptr, line.c_str(), output, sizeof(output)));
}

TEST_F(ArchiverWorkFilesTest, ASecondWriterIsRefusedWhileTheFirstWritesAndReadersGoOn) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\small.txt", "small\r\n"));
  ASSERT_EQ(RunArchiver(nullptr, Line("a -d1r1", backup_)), 0);
  std::string before = ReadBytes(Archive());
  // Big enough to keep the first writer busy while the four commands below run.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\big.txt", SampleText(4 << 20, 7)));

  std::atomic<bool> done{false};
  std::atomic<int> first{-1};
  std::thread writer([&] {
    first = RunArchiver(nullptr, Line("a -d1r1 -t1", backup_));
    // Set after the result is stored, so whoever sees done also sees the result.
    done = true;
  });
  // Waits at most 6000 times 10 ms, about a minute, and gives up early if the writer has already
  // ended.
  for (int i = 0; i < 6000 && TempFiles(store_).empty() && !done; ++i) {
    Sleep(10);
  }
  int second = RunSecondCopy(scratch_.path(), Line("a -d1r1", backup_));
  int second_update = RunSecondCopy(scratch_.path(), Line("u -d1r1", backup_));
  int test = RunSecondCopy(scratch_.path(), "t \"" + Cp932(Archive()) + "\"");
  int extract = RunSecondCopy(scratch_.path(), Line("x -c1", restore_));
  // Read after the last command and before the join: a writer still unfinished here was at work
  // during all four. After the join it would be false every time.
  bool overlapped = !done;
  writer.join();
  if (!overlapped) {
    GTEST_SKIP() << "the first writer finished before the second one started";
  }
  EXPECT_EQ(second, lzh::kErrorArchiveOpen);
  EXPECT_EQ(second_update, lzh::kErrorArchiveOpen);
  EXPECT_EQ(test, 0);  // the old archive, as it was
  EXPECT_EQ(extract, 0);
  EXPECT_EQ(ReadBytes(restore_ + L"\\small.txt"), "small\r\n");
  EXPECT_EQ(first.load(), 0);
  EXPECT_NE(ReadBytes(Archive()), before);
  EXPECT_TRUE(TempFiles(store_).empty());
  // Emptied, so the snapshot below shows the new archive alone and not files left by the extract
  // of the old one.
  fakes::RemoveTree(restore_);
  CreateDirectoryW(restore_.c_str(), nullptr);
  ASSERT_EQ(RunArchiver(nullptr, Line("x -c1", restore_)), 0);
  EXPECT_EQ(Snapshot(restore_), Snapshot(backup_));
  // The lock went with the first writer: a writer now gets in.
  EXPECT_EQ(RunSecondCopy(scratch_.path(), Line("a -d1r1", backup_)), 0);
}

TEST_F(ArchiverWorkFilesTest, ANewArchiveWaitsForAReaderOfTheOldOne) {
  ASSERT_TRUE(WriteBytes(backup_ + L"\\f.txt", "first\r\n"));
  ASSERT_EQ(RunArchiver(nullptr, Line("a -d1r1", backup_)), 0);
  ASSERT_TRUE(WriteBytes(backup_ + L"\\f.txt", "second\r\n"));
  // The C runtime opens files without sharing deletion, so Windows does not let the archive be
  // replaced until this handle is closed.
  FILE* reader = _wfopen(Archive().c_str(), L"rb");  // as another program's reader holds it
  ASSERT_NE(reader, nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::thread writer([&] {
    result = RunArchiver(nullptr, Line("a -d1r1", backup_));
    done = true;
  });
  for (int i = 0; i < 6000 && TempFiles(store_).empty() && !done; ++i) {
    Sleep(10);
  }
  Sleep(500);  // a small archive is written and read back by now, and waits to replace the old
  bool waited = !done;
  std::fclose(reader);
  // Nothing between the thread's start and this join may leave the test, since destroying a
  // joinable std::thread ends the process.
  writer.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(result.load(), 0);
  ASSERT_EQ(RunArchiver(nullptr, Line("x -c1", restore_)), 0);
  EXPECT_EQ(ReadBytes(restore_ + L"\\f.txt"), "second\r\n");
  EXPECT_TRUE(TempFiles(store_).empty());
}

TEST_F(ArchiverWorkFilesTest, TemporaryNamesTakeNoUserFileOrMemberName) {
  // The second a is extracted when a~x is already in place, so a temporary name made by adding to
  // "a" could destroy it. Of the two members named a, the later one wins.
  ASSERT_TRUE(BuildArchive(
      {{"a", "first a"}, {"a~x", "member a~x"}, {"a", "second a"}, {"sub\\a", "sub a"}}));
  ASSERT_TRUE(WriteBytes(Archive() + L"~", "an editor's backup"));
  ASSERT_TRUE(WriteBytes(restore_ + L"\\sub\\a~x", "user file"));
  ASSERT_EQ(RunArchiver(nullptr, Line("x -c1", restore_)), 0);
  EXPECT_EQ(ReadBytes(restore_ + L"\\a"), "second a");
  EXPECT_EQ(ReadBytes(restore_ + L"\\a~x"), "member a~x");
  EXPECT_EQ(ReadBytes(restore_ + L"\\sub\\a~x"), "user file");
  EXPECT_EQ(ReadBytes(restore_ + L"\\sub\\a"), "sub a");
  EXPECT_TRUE(TempFiles(restore_).empty());

  // A leftover of a process that has ended goes; the name is never archived.
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so this is an array and not a pointer to a
  // literal.
  wchar_t command[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // For process 1234 the name is ~lzh1234-1.tmp, and by now that process has ended.
  std::wstring stale = L"~lzh" + std::to_wstring(process.dwProcessId) + L"-1.tmp";
  ASSERT_TRUE(WriteBytes(store_ + L"\\" + stale, "stale"));
  // The same name in the source folder is a different case: it must stay out of the archive, which
  // the extract below shows.
  ASSERT_TRUE(WriteBytes(backup_ + L"\\" + stale, "stale in the source"));
  ASSERT_TRUE(WriteBytes(backup_ + L"\\kept.txt", "kept"));
  ASSERT_EQ(RunArchiver(nullptr, Line("a -d1r1", backup_)), 0);
  EXPECT_EQ(ReadBytes(Archive() + L"~"), "an editor's backup");
  EXPECT_FALSE(Exists(store_ + L"\\" + stale));
  fakes::RemoveTree(restore_);
  CreateDirectoryW(restore_.c_str(), nullptr);
  ASSERT_EQ(RunArchiver(nullptr, Line("x -c1", restore_)), 0);
  EXPECT_EQ(ReadBytes(restore_ + L"\\kept.txt"), "kept");
  EXPECT_FALSE(Exists(restore_ + L"\\" + stale));
}

TEST_F(ArchiverWorkFilesTest, AMemberTooDeepForWindowsIsRefusedAtOnce) {
  std::string deep;
  // Gives 10000 nested folders and 20000 characters, far beyond the usual limit of 260. The second
  // member is short in depth, but its single name of 256 characters is one over what a name may
  // have.
  for (int i = 0; i < 10000; ++i) {
    deep += "d\\";
  }
  ASSERT_TRUE(BuildArchive({{deep + "f.txt", "deep"},
                            {"e\\" + std::string(256, 'n'), "long name"},
                            {"after.txt", "after"}}));
  EXPECT_EQ(RunArchiver(nullptr, Line("x -c1", restore_)), lzh::kErrorPathTooLong);
  // The refused members do not stop the ones after them, although the command as a whole reports
  // the error.
  EXPECT_EQ(ReadBytes(restore_ + L"\\after.txt"), "after");
  // Not even the first folder of the path may appear: the member has to be refused before its
  // parents are made.
  EXPECT_FALSE(Exists(restore_ + L"\\d"));
  EXPECT_FALSE(Exists(restore_ + L"\\e"));
}

}  // namespace
