// The archiver's temporary files and archive lock: no user file, link or member is ever taken
// for one, killed runs' leftovers are removed, two writers on one archive never meet, and a member
// too deep for the system is refused before anything is made for it.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>

#include <functional>

#include "archiver/tests/build_archive.h"
#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

// The members are public because the case tables below reach them through a WorkFilesTest&, and a
// test class derived from this one could not use protected members that way.
class WorkFilesTest : public ::testing::Test, public CommandFixtureBase {
 public:
  // It lies outside the folders the commands work in, so its text can change only if something
  // writes through one of the links.
  std::string victim() const { return root + "/victim.txt"; }
  // Links at the first temporary names a process will try, all leading to the victim.
  void PlantLinks(pid_t pid, const std::string& folder) {
    // Temporary names are made of a process id and a sequence number, so with the id known the
    // first eight can be taken in advance. Several tests count on exactly eight links per folder.
    for (uint32_t sequence = 1; sequence <= 8; ++sequence) {
      std::string link = folder + "/" + TempFileName(static_cast<uint32_t>(pid), sequence);
      ASSERT_EQ(symlink(victim().c_str(), link.c_str()), 0) << link;
    }
  }
  bool IsLink(const std::string& path) { return std::filesystem::is_symlink(path); }
  // A temporary file as a running writer has it: made and held through the file system.
  void HoldTempFile(const std::string& path) {
    // The "x" makes the open fail if the name is taken. The handle is kept because an open file is
    // what marks a live writer: once closed, the same file counts as a leftover.
    FILE* file = NativeFileSystem().Open(path, "wb+x");
    ASSERT_NE(file, nullptr) << path;
    held_.push_back(file);
  }
  // Closing does not delete the files, it only ends the hold on them. The list is cleared so that
  // a second call, such as the one in the destructor, closes nothing twice.
  void ReleaseHeld() {
    for (FILE* file : held_)
      std::fclose(file);
    held_.clear();
  }
  ~WorkFilesTest() override { ReleaseHeld(); }

 private:
  std::vector<FILE*> held_;
};

#ifdef LZH_TOOL_PATH

// The status is the tool's exit code, or -1 if it did not end by itself, for example when a signal
// ended it.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Starts `lzh` with the arguments as a process of its own, stopped until ready(pid) returns: the
// test knows the temporary names it will try before it makes any. Waits for it when wait is set.
pid_t StartTool(const std::vector<std::string>& args, const std::string& log,
                const std::function<void(pid_t)>& ready) {
  // The pipe is the gate: the child blocks reading one byte from it, and the parent sends that
  // byte only after ready has returned.
  int gate[2];
  if (pipe(gate) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    // With its own copy of the write end open, the child would never see the end of the pipe and
    // would hang if the parent went away. Closed, the read returns 0 and the child exits.
    close(gate[1]);
    char go;
    if (read(gate[0], &go, 1) != 1)
      _exit(126);
    // The output goes to files and not to pipes, so the tool cannot block on a full pipe while
    // nobody reads. Each start empties the files, so a log name can be used again once the earlier
    // run has been read.
    int out = open((log + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open((log + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(out, 1);
    dup2(err, 2);
    // The array holds pointers into args, which stays alive until execv replaces the process.
    // execv needs the null pointer at the end to know where the arguments stop.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(LZH_TOOL_PATH));
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(LZH_TOOL_PATH, argv.data());
    // Reached only if execv failed, since on success it does not return.
    _exit(127);
  }
  close(gate[0]);
  if (child > 0 && ready)
    ready(child);
  if (write(gate[1], "g", 1) != 1)
    kill(child, SIGKILL);
  close(gate[1]);
  return child;
}

// The logs are read after waitpid, when the tool has ended and its output is complete.
ToolRun WaitTool(pid_t child, const std::string& log) {
  ToolRun r;
  int raw = 0;
  waitpid(child, &raw, 0);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(log + ".out");
  r.err = ReadText(log + ".err");
  return r;
}

// Runs the tool from start to end. With no ready function the child is let go at once.
ToolRun Tool(const std::vector<std::string>& args, const std::string& log,
             const std::function<void(pid_t)>& ready = nullptr) {
  return WaitTool(StartTool(args, log, ready), log);
}

// What x must do with names that look like its temporary files, or are its temporary files.
TEST_F(WorkFilesTest, ExtractionNeverTakesAUserFileLinkOrMemberForItsTemporaryFile) {
  // Each case is an archive to extract, a state of the target folder set up while the tool waits
  // at its gate, and a check afterwards. A null before means that nothing is set up.
  struct Case {
    const char* what;
    std::vector<Item> members;
    std::function<void(WorkFilesTest&, pid_t)> before;  // with the extracting process's id
    std::function<void(WorkFilesTest&, const ToolRun&)> check;
  };
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // One id of a process that has ended and one that is alive, this test's own. Names with either
  // are used to show that the id in a name does not decide what happens to the file.
  uint32_t ended = EndedProcessId();
  uint32_t running = static_cast<uint32_t>(getpid());
  Case cases[] = {
      {"a user file with the name of the old fixed temporary",
       {{"a", bytes("member a")}},
       [](WorkFilesTest& t, pid_t) { ASSERT_TRUE(WriteText(t.dst + "/a~x", "user file")); },
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(ReadText(t.dst + "/a~x"), "user file");
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
       }},
      {"held files at the names the run tries first",
       {{"a", bytes("member a")}},
       [](WorkFilesTest& t, pid_t pid) {
         // With the first eight names taken by open files, the run has to pass over them and find
         // a later one.
         for (uint32_t s = 1; s <= 8; ++s)
           t.HoldTempFile(t.dst + "/" + TempFileName(static_cast<uint32_t>(pid), s));
       },
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
         EXPECT_EQ(TempFiles(t.dst).size(), 8u);  // all still there, unchanged
         // Released here because the next case deletes the folder and may hold files of its own.
         t.ReleaseHeld();
       }},
      {"plain files at the names the run tries first: leftovers, whoever left them",
       {{"a", bytes("member a")}},
       [](WorkFilesTest& t, pid_t pid) {
         // The same eight names as in the case before, but the files are closed after writing.
         // That alone turns them from files to keep into leftovers to remove.
         for (uint32_t s = 1; s <= 8; ++s)
           ASSERT_TRUE(WriteText(t.dst + "/" + TempFileName(static_cast<uint32_t>(pid), s), "u"));
       },
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
         EXPECT_TRUE(TempFiles(t.dst).empty());
       }},
      {"a planted link at the old fixed temporary",
       {{"a", bytes("member a")}},
       [](WorkFilesTest& t, pid_t) {
         ASSERT_EQ(symlink(t.victim().c_str(), (t.dst + "/a~x").c_str()), 0);
       },
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_TRUE(t.IsLink(t.dst + "/a~x"));
         // The member must arrive as a plain file of its own. Writing through the link would have
         // put its text into the victim.
         EXPECT_FALSE(t.IsLink(t.dst + "/a"));
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
       }},
      {"planted links at the names the run tries first",
       {{"a", bytes("member a")}, {"sub/b", bytes("member b")}},
       [](WorkFilesTest& t, pid_t pid) {
         // Temporary files are made beside their target, so the links are needed in both folders,
         // and sub has to exist before links can be put there.
         t.PlantLinks(pid, t.dst);
         std::filesystem::create_directories(t.dst + "/sub");
         t.PlantLinks(pid, t.dst + "/sub");
       },
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_FALSE(t.IsLink(t.dst + "/a"));
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
         EXPECT_EQ(ReadText(t.dst + "/sub/b"), "member b");
         EXPECT_EQ(TempFiles(t.dst).size(), 8u);
       }},
      {"a member with the old temporary's name between two copies of its file",
       {{"a", bytes("first a")}, {"a~x", bytes("member a~x")}, {"a", bytes("second a")}},
       nullptr,
       [](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         // Both copies of "a" count as extracted, the second over the first. The member in between
         // must come through although its name is that of the old temporary.
         EXPECT_NE(r.out.find("3 extracted"), std::string::npos) << r.out;
         EXPECT_EQ(ReadText(t.dst + "/a"), "second a");
         EXPECT_EQ(ReadText(t.dst + "/a~x"), "member a~x");
       }},
      {"a member with a temporary file's name",
       {{"a", bytes("member a")}, {TempFileName(ended, 1), bytes("m")}},
       nullptr,
       [](WorkFilesTest& t, const ToolRun& r) {
         // Such a member is refused and the run reports an error, yet the other member is still
         // extracted.
         EXPECT_EQ(r.status, 1);
         EXPECT_NE(r.err.find("0x8017"), std::string::npos) << r.err;
         EXPECT_NE(r.out.find("refused"), std::string::npos) << r.out;
         EXPECT_EQ(ReadText(t.dst + "/a"), "member a");
         EXPECT_TRUE(TempFiles(t.dst).empty());
       }},
      {"leftovers of ended runs and of one with the run's own process id, and a held file",
       {{"a", bytes("member a")}, {"sub/b", bytes("member b")}},
       [ended, running](WorkFilesTest& t, pid_t pid) {
         // Sequence numbers 5, 6 and 900 lie on closed files and 7 on an open one. Of the four,
         // just the open one may be left, in whichever folder the others were.
         ASSERT_TRUE(WriteText(t.dst + "/" + TempFileName(ended, 5), "stale"));
         ASSERT_TRUE(WriteText(t.dst + "/sub/" + TempFileName(ended, 6), "stale"));
         // A killed run that had the same process id (as every start has under Wine).
         ASSERT_TRUE(WriteText(t.dst + "/" + TempFileName(static_cast<uint32_t>(pid), 900), "s"));
         // A running writer's file, held by this process, whose id is alive.
         t.HoldTempFile(t.dst + "/" + TempFileName(running, 7));
       },
       [running](WorkFilesTest& t, const ToolRun& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(TempFiles(t.dst), std::vector<std::string>{TempFileName(running, 7)});
         EXPECT_TRUE(TempFiles(t.dst + "/sub").empty());
         t.ReleaseHeld();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dst);
    // A fresh target for each case: files or links from the one before would disturb the count of
    // temporary files.
    std::filesystem::create_directories(dst);
    ASSERT_TRUE(WriteText(victim(), "victim"));
    ASSERT_TRUE(BuildArchive(archive, root + "/items", c.members));
    ToolRun r = Tool({"x", "-c1", archive, dst + "/", "*.*"}, root + "/log", [&](pid_t pid) {
      if (c.before)
        c.before(*this, pid);
    });
    c.check(*this, r);
    // Checked after every case, also those without links, since no extraction has any business
    // with this file.
    EXPECT_EQ(ReadText(victim()), "victim");
  }
}

TEST_F(WorkFilesTest, AddAndUpdateNeverTakeAUserFileOrLinkBesideTheArchive) {
  ASSERT_TRUE(WriteText(src + "/f.txt", SampleText(1, 500)));
  ASSERT_TRUE(WriteText(victim(), "victim"));
  ASSERT_TRUE(WriteText(archive + "~", "an editor's backup"));
  // The links go beside the archive, where "a" and "u" make their temporary file before moving it
  // into place.
  ToolRun r = Tool({"a", "-d1r1", archive, src + "/", "*.*"}, root + "/log",
                   [&](pid_t pid) { PlantLinks(pid, store); });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(archive + "~"), "an editor's backup");
  // Had the run taken a planted link for its temporary file, the move would have left a link at
  // the archive's path.
  EXPECT_FALSE(IsLink(archive));
  EXPECT_TRUE(LhaAccepts(archive));
  EXPECT_EQ(TempFiles(store).size(), 8u);  // the links, as they were

  ASSERT_TRUE(WriteText(src + "/g.txt", "new"));
  // Links are planted again because the names contain the process id, and the second run is
  // another process.
  r = Tool({"u", "-d1r1", archive, src + "/", "*.*"}, root + "/log",
           [&](pid_t pid) { PlantLinks(pid, store); });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(archive + "~"), "an editor's backup");
  EXPECT_EQ(ReadText(victim()), "victim");
  EXPECT_FALSE(IsLink(archive));
  ASSERT_EQ(RunLine(RestoreLine(archive, dst, true)).code, 0);
  EXPECT_EQ(ReadText(dst + "/g.txt"), "new");
}

TEST_F(WorkFilesTest, AnUpdateWithNothingToAddStillRemovesLeftovers) {
  ASSERT_TRUE(WriteText(src + "/f.txt", "data"));
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
  std::string before = ReadText(archive);
  uint32_t ended = EndedProcessId();
  // RunLine works inside this process, so files with this id look like the run's own. One is
  // closed and must go, one is held open and must stay.
  uint32_t own = static_cast<uint32_t>(getpid());
  std::string live = TempFileName(own, 9999);
  ASSERT_TRUE(WriteText(store + "/" + TempFileName(ended, 3), "stale"));
  // Left by a killed run with this very process id: the id says nothing, the file does.
  ASSERT_TRUE(WriteText(store + "/" + TempFileName(own, 9998), "stale too"));
  HoldTempFile(store + "/" + live);
  Outcome o = RunLine(UpdateLine(archive, src, "*.*"));
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(o.output.find("unchanged"), std::string::npos);
  EXPECT_EQ(ReadText(archive), before);
  // Just the held file is left: the stale ones are gone, and so is the lock the run took, although
  // there was nothing to write.
  EXPECT_EQ(WorkFiles(store), std::vector<std::string>{live});
}

// A lock held here stands for a writer in the middle of its update.
TEST_F(WorkFilesTest, ASecondWriterIsRefusedAtOnceAndReadersGoOn) {
  ASSERT_TRUE(WriteText(src + "/f.txt", SampleText(2, 300)));
  // The order matters: the pass without an archive ends by making one, and the second pass starts
  // from it.
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "the archive exists" : "no archive yet");
    // ReadText gives "<missing>" for a file that is not there, so the comparison below also shows
    // that a refused run made no archive.
    std::string before = exists ? ReadText(archive) : "<missing>";
    {
      // Held until the end of this inner block. The add after the block succeeds only because the
      // lock has been given up by then.
      ArchiveLock held(NativeFileSystem());
      std::string output;
      ASSERT_EQ(held.Acquire(archive, output), kOk) << output;
      for (const char* verb : {"a", "u"}) {
        ToolRun r = Tool({verb, "-d1r1", archive, src + "/", "*.*"}, root + "/log");
        EXPECT_EQ(r.status, 1) << verb;
        EXPECT_NE(r.err.find("0x8018"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("another run is changing this archive"), std::string::npos) << r.out;
        EXPECT_EQ(ReadText(archive), before);
        EXPECT_TRUE(TempFiles(store).empty());
      }
      // The lock must also keep out a second writer in the process that holds it. A lock owned by
      // the process as a whole, such as a POSIX record lock, would let this one through.
      Outcome o = RunLine(AddLine(archive, src, "*.*"));  // in this process too
      EXPECT_EQ(o.code, kErrorArchiveOpen) << o.output;
      if (exists) {
        // Listing, testing and extracting must work while the lock is held, since they do not
        // change the archive.
        for (const char* verb : {"l", "t"})
          EXPECT_EQ(Tool({verb, archive}, root + "/log").status, 0) << verb;
        EXPECT_EQ(Tool({"x", "-c1", archive, dst + "/", "*.*"}, root + "/log").status, 0);
      }
    }
    // New contents in each pass, so the add after the lock is released has something to store.
    ASSERT_TRUE(WriteText(src + "/f.txt", SampleText(exists ? 4 : 3, 300)));
    ToolRun r = Tool({"a", "-d1r1", archive, src + "/", "*.*"}, root + "/log");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(LhaAccepts(archive));
    EXPECT_TRUE(WorkFiles(store).empty());
  }
}

TEST_F(WorkFilesTest, TwoWritersRacingOnOneArchiveNeverBreakIt) {
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(WriteText(src + "/f" + std::to_string(i) + ".txt", SampleText(i, 2000)));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % 2 == 0)
      std::filesystem::remove(archive);  // half the rounds start without an archive
    // One file changes in every round, so both writers have real work and the archive differs from
    // round to round.
    ASSERT_TRUE(WriteText(src + "/f0.txt", SampleText(100 + round, 2000)));
    std::vector<std::string> args = {"a", "-d1r1", "-t2", archive, src + "/", "*.*"};
    // Each tool has its own log name, as both run at once and would otherwise write over each
    // other's output.
    pid_t one = StartTool(args, root + "/one", nullptr);
    pid_t two = StartTool(args, root + "/two", nullptr);
    ToolRun runs[] = {WaitTool(one, root + "/one"), WaitTool(two, root + "/two")};
    // Two winners are fine: one may finish before the other asks for the lock. No winner is not,
    // and a loser must have failed with 0x8018 and nothing else.
    int won = 0;
    for (const ToolRun& r : runs) {
      if (r.status == 0) {
        ++won;
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("0x8018"), std::string::npos) << r.err;
      }
    }
    EXPECT_GE(won, 1);
    EXPECT_TRUE(LhaAccepts(archive));
    EXPECT_EQ(RunLine("t \"" + archive + "\"").code, 0);
    // Whoever ends last, neither a temporary file nor the lock file may stay behind.
    EXPECT_TRUE(WorkFiles(store).empty());
  }
}

#endif  // LZH_TOOL_PATH

// The lock file's name for the fixture's archive, as a writer makes it.
std::string LockNameOf(const std::string& archive, const std::string& store) {
  // The name is found by taking the lock and looking at what appears in the folder. The lock is
  // given up on return and its file goes with it, so a caller can put something else at that name.
  ArchiveLock held(NativeFileSystem());
  std::string output;
  EXPECT_EQ(held.Acquire(archive, output), kOk) << output;
  for (const std::string& name : WorkFiles(store)) {
    if (name.rfind("~lzhlock-", 0) == 0)
      return store + "/" + name;
  }
  return std::string();
}

// Another writer, one that this run's lock cannot see, replaces or makes the archive after this
// run read it and before its move: its archive stays, and this run's is kept beside it.
TEST_F(WorkFilesTest, AnArchiveChangedBetweenTheReadAndTheMoveIsLeftToItsWriter) {
  ASSERT_TRUE(WriteText(root + "/other/theirs.txt", "the other writer's"));
  std::string theirs = root + "/theirs.lzh";
  ASSERT_EQ(RunLine(AddLine(theirs, root + "/other", "*.*")).code, 0);
  const std::string their_bytes = ReadText(theirs);
  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "the archive was there" : "there was no archive");
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(store);
    ASSERT_TRUE(WriteText(src + "/mine.txt", "this run's"));
    if (exists) {
      ASSERT_TRUE(WriteText(src + "/old.txt", "old"));
      ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
    }
    // The swap below moves this copy away, so each pass needs a new one, and theirs.lzh stays for
    // the next.
    ASSERT_TRUE(std::filesystem::copy_file(theirs, root + "/theirs-copy.lzh",
                                           std::filesystem::copy_options::overwrite_existing));
    HookedFileSystem fs;
    bool swapped = false;
    // The flush comes after the new archive has been written and before it is moved into place,
    // which is the gap the test needs. The flag limits the swap to one, and asserting it later
    // proves that the hook ran.
    fs.flush_hook = [&] {
      if (!swapped)
        swapped = std::rename((root + "/theirs-copy.lzh").c_str(), archive.c_str()) == 0;
    };
    Outcome o = RunLine(AddLine(archive, src, "*.*"), fs);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(o.code, kErrorArchiveOpen) << o.output;
    EXPECT_NE(o.output.find("another writer changed the archive"), std::string::npos) << o.output;
    EXPECT_EQ(ReadText(archive), their_bytes);
    // The name is built from the archive's own, job.lzh, with the note before the extension.
    // Restoring from it shows that the file set aside is a complete archive and not a half-written
    // one.
    std::string aside = store + "/job (conflict 1).lzh";
    EXPECT_NE(o.output.find(aside), std::string::npos) << o.output;
    ASSERT_EQ(RunLine(RestoreLine(aside, dst, true)).code, 0);
    EXPECT_EQ(ReadText(dst + "/mine.txt"), "this run's");
    EXPECT_TRUE(WorkFiles(store).empty());
  }
}

// Links are never followed by a removal or a write, and a link that is in the way is named.
TEST_F(WorkFilesTest, LinksAreNeitherFollowedNorReplaced) {
  ASSERT_TRUE(WriteText(src + "/f.txt", "f"));
  ASSERT_TRUE(WriteText(victim(), "victim"));
  // Has to be found before the link is planted, because finding it means taking the lock.
  std::string lock = LockNameOf(archive, store);
  ASSERT_FALSE(lock.empty());

  {
    SCOPED_TRACE("a link at the lock name");
    // Opening the lock through this link would touch the victim. The run must stop instead, name
    // the link and leave both it and the missing archive as they are.
    ASSERT_EQ(symlink(victim().c_str(), lock.c_str()), 0);
    Outcome o = RunLine(AddLine(archive, src, "*.*"));
    EXPECT_EQ(o.code, kErrorArchiveOpen) << o.output;
    EXPECT_NE(o.output.find("remove it and try again: " + lock), std::string::npos) << o.output;
    EXPECT_TRUE(IsLink(lock));
    EXPECT_FALSE(Exists(archive));
    std::filesystem::remove(lock);
  }
  {
    SCOPED_TRACE("links at leftovers' names");
    // The names are those of an ended run, for which plain files would be removed. As links they
    // are left alone.
    PlantLinks(static_cast<pid_t>(EndedProcessId()), store);
    ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
    EXPECT_EQ(TempFiles(store).size(), 8u);  // left alone
    // Removes the links themselves, not the victim. The next block expects no work files in the
    // folder.
    for (const std::string& name : TempFiles(store))
      std::filesystem::remove(store + "/" + name);
  }
  {
    SCOPED_TRACE("the archive's path is a link");
    std::string real = root + "/real.lzh";
    // The archive moves out of the store folder and a link takes its place. Moving a new archive
    // over that link would replace it and leave the real file out of date, so the run refuses. The
    // end of the block puts the archive back for the next one.
    std::filesystem::rename(archive, real);
    const std::string before = ReadText(real);
    ASSERT_EQ(symlink(real.c_str(), archive.c_str()), 0);
    ASSERT_TRUE(WriteText(src + "/g.txt", "g"));
    Outcome o = RunLine(AddLine(archive, src, "*.*"));
    EXPECT_EQ(o.code, kErrorArchiveOpen) << o.output;
    EXPECT_NE(o.output.find("the archive's path is a link"), std::string::npos) << o.output;
    EXPECT_TRUE(IsLink(archive));
    EXPECT_EQ(ReadText(real), before);
    EXPECT_TRUE(WorkFiles(store).empty());
    std::filesystem::remove(archive);
    std::filesystem::rename(real, archive);
  }
  {
    SCOPED_TRACE("a folder link in the target");
    std::string elsewhere = root + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(src + "/sub/deeper");
    ASSERT_TRUE(WriteText(src + "/sub/s.txt", "s"));
    ASSERT_TRUE(WriteText(src + "/sub/deeper/d.txt", "d"));
    ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, 0);
    std::filesystem::create_directories(dst);
    // The link has the name of a folder in the archive, so members below "sub" would land in
    // elsewhere if it were followed. f.txt does not pass through it and is still restored.
    ASSERT_EQ(symlink(elsewhere.c_str(), (dst + "/sub").c_str()), 0);
    Outcome o = RunLine(RestoreLine(archive, dst, true));
    EXPECT_EQ(o.code, kErrorHeaderBroken) << o.output;
    EXPECT_NE(o.output.find("refused (a link in the target path): sub/s.txt"), std::string::npos)
        << o.output;
    EXPECT_EQ(ReadText(dst + "/f.txt"), "f");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  }
  EXPECT_EQ(ReadText(victim()), "victim");
}

// count names of size letters each, one folder in the other.
std::string LongPath(int count, size_t size) {
  std::string path;
  // Each folder gets the next letter, starting again after 26: three names of two letters give
  // "aa/bb/cc". The whole length is count times size plus count - 1 slashes.
  for (int i = 0; i < count; ++i)
    path += (i == 0 ? "" : "/") + std::string(size, static_cast<char>('a' + i % 26));
  return path;
}

// A member path that this system cannot take is refused before a folder is made for it.
TEST_F(WorkFilesTest, AMemberTooDeepOrTooLongIsRefusedBeforeAnythingIsMade) {
  std::string deep;
  for (int i = 0; i < 10000; ++i)
    deep += "d/";
  // The cases stand on both sides of each limit: 256 names against 257, and 255 bytes in a name
  // against 256. For the whole path, 15 names of 200 make 3,014 bytes, and 20 of 250 make 5,019,
  // more than the 4,096 Linux allows.
  struct Case {
    const char* what;
    std::string path;
    bool refused;
  } cases[] = {
      {"10,000 folders deep", deep + "f.txt", true},
      {"257 names deep", LongPath(257, 1), true},
      {"256 names deep", LongPath(256, 1), false},
      {"a name of 256 bytes", "e/" + std::string(256, 'n'), true},
      {"a name of 255 bytes", "e/" + std::string(255, 'n'), false},
      {"3,000 bytes in names of 200", LongPath(15, 200), false},
      {"5,000 bytes in names of 250, past what the kernel takes", LongPath(20, 250), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target is removed and not made again: the run creates it when it restores after.txt.
    std::filesystem::remove_all(dst);
    // The second member shows that a refusal stops that one member and not the whole run.
    std::vector<Item> items = {{c.path, {'x'}}, {"after.txt", {'y'}}};
    ASSERT_TRUE(BuildArchive(archive, root + "/items", items));
    Outcome o = RunLine(RestoreLine(archive, dst, true));
    EXPECT_EQ(ReadText(dst + "/after.txt"), "y");
    // The topmost folder of the path. If it is missing after a refusal, no part of the path was
    // made.
    std::string first = c.path.substr(0, c.path.find('/'));
    if (c.refused) {
      EXPECT_EQ(o.code, kErrorPathTooLong) << o.output.substr(0, 400);
      EXPECT_NE(o.output.find("path too long"), std::string::npos);
      // The deepest path is 20,005 bytes long, so the message cannot be quoting it in full.
      EXPECT_LT(o.output.size(), 1000u);
      EXPECT_FALSE(Exists(dst + "/" + first));
    } else {
      EXPECT_EQ(o.code, 0) << o.output.substr(0, 400);
      EXPECT_EQ(ReadText(dst + "/" + c.path), "x");
    }
  }
}

}  // namespace
}  // namespace lzh
