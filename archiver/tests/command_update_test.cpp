// "a" and "u" end to end on real folders: what goes in, what is kept as it was, and that a failure
// at any point leaves the old archive exactly as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;
// In Shift_JIS the same two characters are 95 5C 8E A6. The second byte, 5C, is also the code of a
// backslash, so code that looks for separators byte by byte would cut this name in two.
const std::string kHyouji = "\xE8\xA1\xA8\xE7\xA4\xBA";  // 表示, in UTF-8

// The paths the tests share (src, dst, store, archive, root) come from CommandFixtureBase. What is
// added here is a small source tree and a way to compare the archive as raw bytes.
class AddCommand : public ::testing::Test, public CommandFixtureBase {
 protected:
  // Each entry covers a case of its own: a name without a dot, a name outside ASCII, a file of no
  // bytes and a folder with nothing in it. A failed ASSERT here returns from this helper, not from
  // the test that called it.
  void MakeTree() {
    ASSERT_TRUE(WriteText(src + "/a.txt", SampleText(1, 2000)));
    ASSERT_TRUE(WriteText(src + "/b.txt", SampleText(2, 300)));
    ASSERT_TRUE(WriteText(src + "/noext", "no extension"));
    ASSERT_TRUE(WriteText(src + "/sub/c.dat", SampleText(3, 100)));
    ASSERT_TRUE(WriteText(src + "/sub/" + kHyouji + ".txt", "hyouji"));
    ASSERT_TRUE(WriteText(src + "/sub/deeper/empty.txt", ""));
    std::filesystem::create_directories(src + "/sub/empty");
    // A fixed time gives the update tests a known value to go above or below. The two files not
    // listed keep the time they were written at.
    for (const char* f : {"/a.txt", "/b.txt", "/noext", "/sub/c.dat"}) {
      SetMtime(src + f, 1700000000);
    }
  }
  std::string archive_bytes() { return ReadText(archive); }
};

// "*.*" has to match every file, also "noext", which has no dot. The comparison after the restore
// covers the whole way: listing, packing, name conversion, unpacking and the file time.
TEST_F(AddCommand, AddsTheTreeAndRestoresIt) {
  MakeTree();
  Outcome o = RunLine(AddLine(archive, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_TRUE(LhaAccepts(archive));
  // WorkFiles covers temporary files and the lock file alike, so an empty list means that the run
  // removed both kinds.
  EXPECT_TRUE(WorkFiles(store).empty());
  std::vector<StoredMember> members = ReadMembers(archive);
  // Stored in Shift_JIS, the code page the header names, and restored as the system's UTF-8.
  ASSERT_NE(FindMember(members, "sub/\x95\x5C\x8E\xA6.txt"), nullptr);
  // No file's path leads through this folder, so it survives a restore only if it has a member of
  // its own.
  ASSERT_NE(FindMember(members, "sub/empty"), nullptr);
  EXPECT_TRUE(FindMember(members, "sub/empty")->header.is_directory);

  o = RunLine(RestoreLine(archive, dst, true));
  ASSERT_EQ(o.code, 0) << o.output;
  // The vector's type is spelled out because the list mixes literals with std::string sums, and a
  // bare braced list of both has no single type to deduce.
  for (const std::string& f :
       std::vector<std::string>{"/a.txt", "/b.txt", "/noext", "/sub/c.dat",
                                "/sub/" + kHyouji + ".txt", "/sub/deeper/empty.txt"}) {
    EXPECT_EQ(ReadText(dst + f), ReadText(src + f)) << f;
  }
  EXPECT_EQ(Mtime(dst + "/a.txt"), 1700000000);
  EXPECT_TRUE(std::filesystem::is_directory(dst + "/sub/empty"));
}

// The pattern is in upper case and the names in lower case, so the match must ignore case. The
// whole list is compared: the order counts, and an extra member for the folder sub/empty would
// fail the test.
TEST_F(AddCommand, APatternTakesMatchingNamesInEveryFolder) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.TXT")).code, 0);
  std::vector<std::string> names;
  for (const StoredMember& m : ReadMembers(archive))
    names.push_back(m.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "sub/deeper/empty.txt",
                                             "sub/\x95\x5C\x8E\xA6.txt"}));
}

TEST_F(AddCommand, WithoutRecursionOnlyTheBaseFolderCounts) {
  MakeTree();
  // The base folder's own backslash stands right before the closing quote. The line works only if
  // that pair is read as the end of the path and not as an escaped quote.
  ASSERT_EQ(RunLine("a -r0 \"" + archive + "\" \"" + src + "\\\" *.txt").code, 0);
  std::vector<std::string> names;
  for (const StoredMember& m : ReadMembers(archive))
    names.push_back(m.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Both counters are in bytes of the source files, not of packed output, so they can be checked
// against the sizes on disk. The empty file adds 0 to either.
TEST_F(AddCommand, ProgressCountsTheBytesAndACancelChangesNothing) {
  MakeTree();
  CommandProgress progress;
  CommandOptions options;
  options.progress = &progress;
  std::string output;
  ASSERT_EQ(RunCommand(AddLine(archive, src, "*.*"), NativeFileSystem(), options, output), 0);
  uint64_t sizes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (e.is_regular_file())
      sizes += e.file_size();
  }
  EXPECT_EQ(progress.total_bytes.load(), sizes);
  EXPECT_EQ(progress.done_bytes.load(), sizes);

  std::string before = archive_bytes();
  // With the same contents as before, a run that ignored the cancel could write the same bytes
  // again and go unnoticed by the comparison below.
  ASSERT_TRUE(WriteText(src + "/a.txt", "changed"));
  // The run does not clear the flag: the restore further down uses the same options and must end
  // as cancelled too.
  progress.cancel = true;
  EXPECT_EQ(RunCommand(AddLine(archive, src, "*.*"), NativeFileSystem(), options, output),
            kErrorCancelled);
  EXPECT_EQ(archive_bytes(), before);
  EXPECT_TRUE(WorkFiles(store).empty());
  EXPECT_EQ(RunCommand(RestoreLine(archive, dst, true), NativeFileSystem(), options, output),
            kErrorCancelled);
}

TEST_F(AddCommand, ASecondAddReplacesOneMemberAndCopiesTheOthersAsTheyWere) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  std::vector<StoredMember> before = ReadMembers(archive);
  ASSERT_TRUE(WriteText(src + "/b.txt", SampleText(9, 500)));
  // "a" adds and replaces but does not mirror the folder. As this file can no longer be read from
  // the disk, its member can only have come out of the old archive.
  std::filesystem::remove(src + "/noext");  // gone from the disk, kept in the archive

  // "B.TXT" finds the file b.txt, and the member keeps its stored lower-case name, as the name
  // comparison in the loop shows.
  Outcome o = RunLine(AddLine(archive, src, "B.TXT"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_TRUE(LhaAccepts(archive));
  std::vector<StoredMember> after = ReadMembers(archive);
  ASSERT_EQ(after.size(), before.size());
  // The members can be paired by index because the sizes were asserted equal above. Comparing the
  // raw bytes is stricter than comparing contents: a changed header would show as well.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].Name(), before[i].Name());  // the order stays too
    if (before[i].Name() == "b.txt") {
      EXPECT_NE(after[i].raw, before[i].raw);
    } else {
      EXPECT_EQ(after[i].raw, before[i].raw) << before[i].Name();
    }
  }
  ASSERT_EQ(RunLine(RestoreLine(archive, dst, true)).code, 0);
  EXPECT_EQ(ReadText(dst + "/b.txt"), SampleText(9, 500));
  EXPECT_EQ(ReadText(dst + "/noext"), "no extension");
}

// Three cases side by side: a.txt is 100 seconds newer than its stored copy and is taken, b.txt is
// older and is left, and new.txt has no stored copy and is taken.
TEST_F(AddCommand, UpdateTakesOnlyFilesNewerThanTheirStoredCopies) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  ASSERT_TRUE(WriteText(src + "/a.txt", "newer"));
  // The time must be set after the write, since writing gives the file the current time.
  SetMtime(src + "/a.txt", 1700000100);
  ASSERT_TRUE(WriteText(src + "/b.txt", "older"));
  // The contents differ but the time lies before the stored 1700000000. The restore must bring
  // back the old text, which shows that the time decides and not the contents.
  SetMtime(src + "/b.txt", 1600000000);
  ASSERT_TRUE(WriteText(src + "/sub/new.txt", "not stored yet"));

  Outcome o = RunLine(UpdateLine(archive, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_TRUE(LhaAccepts(archive));
  ASSERT_EQ(RunLine(RestoreLine(archive, dst, true)).code, 0);
  EXPECT_EQ(ReadText(dst + "/a.txt"), "newer");
  EXPECT_EQ(ReadText(dst + "/b.txt"), SampleText(2, 300));
  EXPECT_EQ(ReadText(dst + "/sub/new.txt"), "not stored yet");
}

TEST_F(AddCommand, UpdateWithNothingNewLeavesTheArchiveFileUntouched) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  // An old time on the archive makes a rewrite visible even if it produced the same bytes, because
  // a new file would carry a new time.
  SetMtime(archive, 1500000000);
  std::string before = archive_bytes();
  Outcome o = RunLine(UpdateLine(archive, src, "*.*"));
  EXPECT_EQ(o.code, 0) << o.output;
  EXPECT_EQ(archive_bytes(), before);
  EXPECT_EQ(Mtime(archive), 1500000000);
  EXPECT_TRUE(WorkFiles(store).empty());
}

// MS-DOS times count seconds in steps of two, so a stored time can be off from the real one
// without the file having changed. A difference of 1 second must not count as newer, one of 3
// must. The exact 2 is not tried here.
TEST_F(AddCommand, UpdateAllowsTwoSecondsForMsDosTimes) {
  std::filesystem::path corpus = test::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no LZH corpus";
  std::filesystem::copy_file(corpus / "lha_unix114i/h1_lh5.lzh", archive);
  std::vector<StoredMember> members = ReadMembers(archive);
  ASSERT_FALSE(members.empty());
  // This refers into members, which is not read again below, so m.mtime stays the time first
  // stored even after the archive has been rewritten.
  const MemberHeader& m = members.front().header;
  ASSERT_EQ(m.level, 1);
  // The local file takes the first member's name, so the update compares it with that member
  // instead of adding it as new.
  std::string file = src + "/" + members.front().Name();
  ASSERT_TRUE(WriteText(file, "local copy"));
  SetMtime(file, m.mtime + 1);
  std::string before = archive_bytes();
  ASSERT_EQ(RunLine(UpdateLine(archive, src, "*.*")).code, 0);
  EXPECT_EQ(archive_bytes(), before);
  SetMtime(file, m.mtime + 3);
  ASSERT_EQ(RunLine(UpdateLine(archive, src, "*.*")).code, 0);
  EXPECT_NE(archive_bytes(), before);
  EXPECT_TRUE(LhaAccepts(archive));
}

TEST_F(AddCommand, ExclusionsLeaveTheNamedFilesOut) {
  // "ア" is 83 41: an exclusion of "\x83\x61..." (another character) must not take it.
  ASSERT_TRUE(WriteText(src + "/\x83\x41x.TXT", "a"));
  // 41 and 61 are also the codes of "A" and "a". Folding case byte by byte would turn 83 41 into
  // 83 61 and drop this file along with the excluded one.
  ASSERT_TRUE(WriteText(src + "/\x83\x61x.txt", "b"));
  // 95 5C ends in the code of a backslash, so this exclusion also fails if the path is split at
  // every such byte.
  ASSERT_TRUE(WriteText(src + "/sub/\x95\x5C.doc", "c"));
  ASSERT_TRUE(WriteText(src + "/keep.txt", "d"));
  // Paths as the program forms them: base, a backslash, the path below the base.
  std::string jx = " \"-jx" + src + "\\\x83\x41X.txt\" \"-jx" + src + "\\SUB\\\x95\x5C.DOC\"";
  HookedFileSystem windows_like;
  windows_like.fold_case = true;
  Outcome o = RunLine(AddLine(archive, src, "*.*", jx), windows_like);
  ASSERT_EQ(o.code, 0) << o.output;
  std::vector<StoredMember> members = ReadMembers(archive);
  EXPECT_EQ(FindMember(members, "\x83\x41x.TXT"), nullptr);
  EXPECT_NE(FindMember(members, "\x83\x61x.txt"), nullptr);
  EXPECT_EQ(FindMember(members, "sub/\x95\x5C.doc"), nullptr);
  EXPECT_NE(FindMember(members, "keep.txt"), nullptr);
}

// Case decides nothing by itself here: the file system object says whether two such names are one
// file. With fold_case set, one of the pair is left out and the call returns kErrorWorkFile, so
// the loss is not silent.
TEST_F(AddCommand, NamesThatDifferInCaseAreTwoFilesWhereTheSystemSaysSo) {
  ASSERT_TRUE(WriteText(src + "/ip6t_hl.h", "lower"));
  ASSERT_TRUE(WriteText(src + "/ip6t_HL.h", "upper"));
  Outcome o = RunLine(AddLine(archive, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  std::vector<StoredMember> members = ReadMembers(archive);
  EXPECT_NE(FindMember(members, "ip6t_hl.h"), nullptr);
  EXPECT_NE(FindMember(members, "ip6t_HL.h"), nullptr);
  // Where they name one file, the second is left out and the call says so.
  std::filesystem::remove(archive);
  HookedFileSystem windows_like;
  windows_like.fold_case = true;
  EXPECT_EQ(RunLine(AddLine(archive, src, "*.*"), windows_like).code, kErrorWorkFile);
}

// Two runs are needed. The archive is in the folder only once the first has made it, so it is the
// second that could pack the archive into itself.
TEST_F(AddCommand, TheArchiveInsideTheBaseFolderIsNotArchived) {
  MakeTree();
  std::string inside = src + "/job.lzh";
  std::string stale = TempFileName(EndedProcessId(), 1);
  ASSERT_TRUE(WriteText(src + "/" + stale, "stale temporary file from a crash"));
  ASSERT_TRUE(WriteText(src + "/sub/" + stale, "another one, below the archive's folder"));
  ASSERT_TRUE(WriteText(inside + "~", "an editor's backup: a file like any other"));
  ASSERT_EQ(RunLine(AddLine(inside, src, "*.*")).code, 0);
  EXPECT_FALSE(Exists(src + "/" + stale));  // the archive's folder is cleared of leftovers
  ASSERT_TRUE(WriteText(src + "/b.txt", "changed"));
  Outcome o = RunLine(AddLine(inside, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  std::vector<StoredMember> members = ReadMembers(inside);
  EXPECT_NE(FindMember(members, "b.txt"), nullptr);
  EXPECT_EQ(FindMember(members, "job.lzh"), nullptr);
  EXPECT_NE(FindMember(members, "job.lzh~"), nullptr);
  EXPECT_EQ(FindMember(members, "sub/" + stale), nullptr);  // never archived, wherever it is
  // IsWorkFileName wants a bare name, so the part after the last slash is cut out. For a name
  // without a slash rfind gives npos, and npos + 1 is 0, which keeps the whole name.
  for (const StoredMember& m : members)
    EXPECT_FALSE(IsWorkFileName(m.Name().substr(m.Name().rfind('/') + 1))) << m.Name();
  EXPECT_TRUE(LhaAccepts(inside));
}

TEST_F(AddCommand, AMissingStoreFolderFailsAndLeavesNothing) {
  MakeTree();
  std::string missing = root + "/nostore";
  // The second pattern selects no file. The missing folder must be reported all the same, and not
  // be hidden by there being nothing to pack.
  for (const char* pattern : {"*.*", "nothing-matches"}) {
    Outcome o = RunLine(AddLine(missing + "/job.lzh", src, pattern));
    EXPECT_EQ(o.code, kErrorArchiveOpen) << o.output;
  }
  EXPECT_FALSE(Exists(missing));
}

TEST_F(AddCommand, AFailedWriteLeavesTheOldArchiveByteForByte) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  std::string before = archive_bytes();
  // The new run has something different to store, so one that got through in spite of the failure
  // would change the archive's bytes.
  ASSERT_TRUE(WriteText(src + "/a.txt", SampleText(7, 3000)));
  // Each case breaks one step of the write: putting out the data, flushing it, moving it into
  // place, or making the temporary file. Every case gets a fresh HookedFileSystem, so no failure
  // carries over to the next.
  struct Case {
    const char* what;
    std::function<void(HookedFileSystem&)> setup;
  } cases[] = {
      {"disk full",
       [this](HookedFileSystem& fs) {
         // /dev/full can be opened, but writes to it fail with "no space left". A null result
         // leaves the open to the file system as usual, so the source files and the old archive
         // are still read.
         fs.open_hook = [this](const std::string& path, const char*) -> FILE* {
           return IsTempFileIn(path, store) ? std::fopen("/dev/full", "w+b") : nullptr;
         };
       }},
      {"flush fails", [](HookedFileSystem& fs) { fs.flush_fails = true; }},
      {"replace fails", [](HookedFileSystem& fs) { fs.replace_fails = true; }},
      {"temp cannot be created",
       [this](HookedFileSystem& fs) {
         fs.open_fails = [this](const std::string& path) { return IsTempFileIn(path, store); };
       }},
  };
  for (const Case& c : cases) {
    HookedFileSystem fs;
    c.setup(fs);
    Outcome o = RunLine(AddLine(archive, src, "*.*"), fs);
    // The code depends on which step failed, so the test asks only for one in the error range.
    EXPECT_GE(o.code, 0x8000) << c.what;
    EXPECT_EQ(archive_bytes(), before) << c.what;
    EXPECT_TRUE(WorkFiles(store).empty()) << c.what;
  }
  // A plain run afterwards must succeed: none of the failures may leave a lock or file that blocks
  // the next writer.
  EXPECT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
}

// The folders are listed on several threads, the members still go in the order of a walk by name,
// and a folder that cannot be listed is named in the same place of the output.
TEST_F(AddCommand, TheArchiveAndOutputDoNotDependOnTheThreadCount) {
  MakeTree();
  for (int i = 0; i < 12; ++i) {
    // The remainder spreads the 12 folders over four parents: 6 gives f2/g6, the folder that
    // cannot be listed, and 7 gives f3/g7, looked up below.
    std::string folder = src + "/f" + std::to_string(i % 4) + "/g" + std::to_string(i);
    ASSERT_TRUE(WriteText(folder + "/deep/h/x.txt", SampleText(i, 200)));
    ASSERT_TRUE(WriteText(folder + "/y.txt", SampleText(i + 20, 50)));
  }
  HookedFileSystem fs;
  std::string unlisted = src + "/f2/g6";
  fs.list_fails = [&](const std::string& folder) { return folder == unlisted; };
  Outcome first;
  std::string first_bytes;
  // The run with one thread comes first, since its output and bytes are what the other two are
  // compared with.
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    // Without this the later runs would replace members in an existing archive instead of building
    // one from nothing.
    std::filesystem::remove(archive);
    Outcome o = RunLine(
        "a -t" + std::to_string(threads) + " -d1r1 \"" + archive + "\" \"" + src + "\\\" *.*", fs);
    // One unlisted folder makes the call return an error, yet the archive is written with
    // everything else.
    EXPECT_EQ(o.code, kErrorWorkFile) << o.output;
    EXPECT_NE(o.output.find(unlisted), std::string::npos) << o.output;
    if (threads == 1) {
      first = o;
      first_bytes = archive_bytes();
      std::vector<std::string> names;
      for (const StoredMember& m : ReadMembers(archive))
        names.push_back(m.Name());
      // Names are ordered as text, not by number: within f3 the order is g11, g3, g7.
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "a walk by name";
      EXPECT_NE(std::find(names.begin(), names.end(), "f3/g7/deep/h/x.txt"), names.end());
      continue;
    }
    EXPECT_EQ(o.output, first.output);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole archives.
    EXPECT_TRUE(archive_bytes() == first_bytes);
  }
}

// A file that cannot be read when its turn comes (another program holds it locked, or it changes
// while it is read) is left out, and the archive keeps the copy it had of it.
TEST_F(AddCommand, AFileThatCannotBeReadKeepsItsStoredCopy) {
  struct Case {
    const char* what;
    bool archive_first;   // an archive of the tree exists before the run
    const char* command;  // "a" or "u"
    const char* pattern;
    bool all_unreadable;  // every file fails, not only b.txt
    bool grows;           // b.txt grows as it is opened instead of failing to open
    const char* output;   // what the output says beyond the left-out file
    // Not looked at when archive_first is false, as the loop goes on to the next case before it
    // gets there.
    bool archive_unchanged;
  } cases[] = {
      {"a, b.txt locked", true, "a", "*.*", false, false, "stored", false},
      {"a, b.txt grows as it is read", true, "a", "*.*", false, true, "changed while", false},
      {"u, the one newer file locked", true, "u", "*.*", false, false, "archive is unchanged",
       true},
      {"a, every file locked", true, "a", "*.txt", true, false, "archive is unchanged", true},
      {"a, no archive yet, every file locked", false, "a", "*.txt", true, false,
       "no archive was written", false},
  };
  // Read by the worker itself, and read ahead by a reader thread (as the DLL does).
  for (bool read_ahead : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (read_ahead ? ", read ahead" : ""));
      // Cases write into src and some change b.txt during the run, so the folders and the archive
      // are built anew each time.
      std::filesystem::remove_all(src);
      std::filesystem::remove_all(dst);
      std::filesystem::remove(archive);
      MakeTree();
      if (c.archive_first) {
        ASSERT_EQ(RunLine(AddLine(archive, src, c.pattern)).code, 0);
      }
      std::string before = archive_bytes();
      ASSERT_TRUE(WriteText(src + "/b.txt", "new b"));
      // Later than the stored time, so "u" selects b.txt. It is the one file changed in that case,
      // and once it is left out nothing remains to write.
      SetMtime(src + "/b.txt", 1800000000);
      if (std::string(c.command) == "a") {
        ASSERT_TRUE(WriteText(src + "/a.txt", "new a"));
      }
      HookedFileSystem fs;
      std::string b = src + "/b.txt";
      if (c.grows) {
        // b.txt has 5 bytes before the run and 21 by the time it is opened. Returning null lets
        // the normal open follow, so the run meets a file that no longer has the size it had.
        fs.open_hook = [b](const std::string& path, const char*) -> FILE* {
          if (path == b)
            WriteText(b, "new b, and more of it");
          return nullptr;
        };
      } else {
        bool all = c.all_unreadable;
        // rfind with position 0 tests for a prefix: with all set, everything below src fails to
        // open, while the old archive can still be read.
        fs.open_fails = [this, b, all](const std::string& path) {
          return path == b || (all && path.rfind(src, 0) == 0);
        };
      }
      std::string line = std::string(c.command) == "a" ? AddLine(archive, src, c.pattern)
                                                       : UpdateLine(archive, src, c.pattern);
      Outcome o = RunLine(line, fs, read_ahead);
      EXPECT_EQ(o.code, kErrorWorkFile) << o.output;
      EXPECT_NE(o.output.find(b), std::string::npos) << o.output;
      EXPECT_NE(o.output.find(c.output), std::string::npos) << o.output;
      EXPECT_TRUE(WorkFiles(store).empty());
      if (!c.archive_first) {
        EXPECT_FALSE(std::filesystem::exists(archive));
        continue;
      }
      if (c.archive_unchanged) {
        EXPECT_TRUE(archive_bytes() == before) << "the archive is not even rewritten";
      }
      ASSERT_EQ(RunLine(RestoreLine(archive, dst, true)).code, 0);
      EXPECT_EQ(ReadText(dst + "/b.txt"), SampleText(2, 300));  // the stored copy
      // If every file was unreadable, a.txt keeps its old stored copy too, so the new text is
      // expected only in the other "a" cases.
      if (std::string(c.command) == "a" && !c.all_unreadable) {
        EXPECT_EQ(ReadText(dst + "/a.txt"), "new a");
      }
    }
}

TEST_F(AddCommand, AProcessKilledWhileWritingLeavesTheOldArchive) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  std::string before = archive_bytes();
  std::string big;
  for (int i = 0; i < 40000; ++i) {
    // The product wraps around at 32 bits: 1 gives 2654435761 and 2 gives 1013904226. Such
    // scattered digits pack poorly and keep the child busy long enough to be caught.
    big += std::to_string(i * 2654435761u) + " words\n";
  }
  ASSERT_TRUE(WriteText(src + "/big.txt", big));

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Outcome o = RunLine(AddLine(archive, src, "*.*"));
    // _exit ends the child without running destructors or the test framework's shutdown, which
    // would otherwise act on folders the parent still uses.
    _exit(o.code == 0 ? 0 : 1);
  }
  // Waits up to about half a second for the child's temporary file, then a little longer so that
  // writing is under way. A kill before that would test nothing.
  for (int i = 0; i < 500 && TempFiles(store).empty(); ++i) {
    usleep(1000);
  }
  usleep(5000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // A normal exit means the child finished its archive before the signal came, so there is no
  // interrupted write to check.
  if (!WIFSIGNALED(status)) {
    GTEST_SKIP() << "the child finished before it was killed";
  }

  EXPECT_EQ(archive_bytes(), before);
  EXPECT_TRUE(LhaAccepts(archive));
  std::vector<std::string> left = TempFiles(store);
  // SIGKILL cannot be caught, so the child had no chance to clean up and its one temporary file
  // must still be there. The name starts with "~lzh" and the process id; the 4 counts those first
  // letters.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].compare(0, 4 + std::to_string(child).size(), "~lzh" + std::to_string(child)),
            0);
  // The next run removes the killed run's temporary file and is not kept off by its lock file.
  Outcome o = RunLine(AddLine(archive, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_TRUE(WorkFiles(store).empty());
  ASSERT_EQ(RunLine(RestoreLine(archive, dst, true)).code, 0);
  EXPECT_EQ(ReadText(dst + "/big.txt"), big);
}

}  // namespace
}  // namespace lzh
