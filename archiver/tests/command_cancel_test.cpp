// A cancel set while a command runs: "a" and "u" leave the old archive byte for byte as it was
// (no temporary file, no lock left), "x" keeps what it finished and leaves no half file, and the
// threads stop reading at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "archiver/tests/command_test_support.h"

namespace lzh {
namespace {

using namespace command_test;

constexpr size_t kBigSize = 5u << 20;  // stored larger than a decode-pool member: it streams

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t word = random();
    std::memcpy(&bytes[i], &word, 4);
  }
  return bytes;
}

// Counts what the sources give after the cancel, through a FILE* that reads a file in memory.
struct SourceCounter {
  CommandProgress* progress = nullptr;
  size_t cancel_after = 0;  // source bytes read before the cancel is set
  std::atomic<size_t> read{0};
  std::atomic<size_t> read_after_cancel{0};
  std::atomic<int> opened_after_cancel{0};
};

struct Source {
  SourceCounter* counter;
  std::string bytes;
  size_t at = 0;
};

ssize_t ReadSource(void* cookie, char* buffer, size_t size) {
  Source& s = *static_cast<Source*>(cookie);
  size_t n = std::min(size, s.bytes.size() - s.at);
  std::memcpy(buffer, s.bytes.data() + s.at, n);
  s.at += n;
  SourceCounter& c = *s.counter;
  if (c.progress->cancel)
    c.read_after_cancel += n;
  if ((c.read += n) >= c.cancel_after)
    c.progress->cancel = true;
  return static_cast<ssize_t>(n);
}

int CloseSource(void* cookie) {
  delete static_cast<Source*>(cookie);
  return 0;
}

FILE* OpenCounted(SourceCounter& counter, const std::string& path) {
  if (counter.progress->cancel)
    ++counter.opened_after_cancel;
  cookie_io_functions_t io = {ReadSource, nullptr, nullptr, CloseSource};
  return fopencookie(new Source{&counter, ReadText(path)}, "rb", io);
}

// An extracted file's temporary file that sets the cancel once 1 MiB has gone into it.
struct Target {
  FILE* real;
  CommandProgress* progress;
  size_t written = 0;
};

ssize_t WriteTarget(void* cookie, const char* data, size_t size) {
  Target& t = *static_cast<Target*>(cookie);
  size_t n = std::fwrite(data, 1, size, t.real);
  if ((t.written += n) >= (1u << 20))
    t.progress->cancel = true;
  return static_cast<ssize_t>(n);
}

int CloseTarget(void* cookie) {
  Target* t = static_cast<Target*>(cookie);
  int result = std::fclose(t->real);
  delete t;
  return result;
}

FILE* OpenWatchedTarget(FILE* real, CommandProgress& progress) {
  cookie_io_functions_t io = {nullptr, WriteTarget, nullptr, CloseTarget};
  return fopencookie(new Target{real, &progress}, "wb", io);
}

class CancelCommand : public ::testing::TestWithParam<int>, public CommandFixtureBase {
 protected:
  // Twelve members: small texts around two big incompressible files.
  void MakeTree() {
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(WriteText(src + "/a" + std::to_string(i) + ".txt", SampleText(i, 3000)));
      ASSERT_TRUE(WriteText(src + "/t" + std::to_string(i) + ".txt", SampleText(i + 5, 3000)));
    }
    ASSERT_TRUE(WriteText(src + "/m_big1.bin", RandomBytes(kBigSize, 1)));
    ASSERT_TRUE(WriteText(src + "/m_big2.bin", RandomBytes(kBigSize, 2)));
  }
  Result Run(const std::string& line, FileSystem& fs, CommandProgress& progress) {
    CommandOptions options;
    options.threads = GetParam();
    options.progress = &progress;
    std::string output;
    return RunCommand(line, fs, options, output);
  }
};

TEST_P(CancelCommand, AnAddOrUpdateStoppedMidRunLeavesTheOldArchiveByteForByte) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, kOk);
  const std::string before = ReadText(archive);
  // Every file changes, so that both commands rewrite every member.
  for (const char* prefix : {"/a", "/t"}) {
    for (int i = 0; i < 5; ++i) {
      std::string name = src + prefix + std::to_string(i) + ".txt";
      ASSERT_TRUE(WriteText(name, SampleText(i + 50, 3000)));
      SetMtime(name, 2000000000);
    }
  }
  ASSERT_TRUE(WriteText(src + "/m_big1.bin", RandomBytes(kBigSize, 3)));
  SetMtime(src + "/m_big1.bin", 2000000000);
  SetMtime(src + "/m_big2.bin", 2000000000);
  for (const char* command : {"a", "u"}) {
    SCOPED_TRACE(command);
    CommandProgress progress;
    SourceCounter counter;
    counter.progress = &progress;
    counter.cancel_after = kBigSize / 2;  // inside the first big file, whoever reads it
    HookedFileSystem fs;
    fs.open_hook = [&](const std::string& path, const char* mode) -> FILE* {
      bool source = path.compare(0, src.size(), src) == 0 && std::string(mode) == "rb";
      return source ? OpenCounted(counter, path) : nullptr;
    };
    std::string line = AddLine(archive, src, "*.*");
    line[0] = command[0];
    EXPECT_EQ(Run(line, fs, progress), kErrorCancelled);
    EXPECT_TRUE(ReadText(archive) == before) << "the archive changed";
    EXPECT_TRUE(WorkFiles(store).empty());  // the temporary file and the lock are gone
    // The threads stop at their next chunk: no file is opened after the cancel, and each
    // thread reads at most one more buffer of its file.
    EXPECT_EQ(counter.opened_after_cancel.load(), 0);
    size_t threads = static_cast<size_t>(GetParam());
    EXPECT_LE(counter.read_after_cancel.load(), threads * 128 * 1024);
  }
  // The lock is free again: the next add goes through.
  EXPECT_EQ(RunLine(AddLine(archive, src, "*.*")).code, kOk);
}

// Flushing a big archive to the disk can take seconds: a cancel then still keeps the old one.
TEST_P(CancelCommand, ACancelWhileTheNewArchiveIsFlushedKeepsTheOldOne) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, kOk);
  const std::string before = ReadText(archive);
  ASSERT_TRUE(WriteText(src + "/a0.txt", SampleText(70, 3000)));
  SetMtime(src + "/a0.txt", 2000000000);
  CommandProgress progress;
  HookedFileSystem fs;
  fs.flush_hook = [&] { progress.cancel = true; };
  EXPECT_EQ(Run(AddLine(archive, src, "*.*"), fs, progress), kErrorCancelled);
  EXPECT_TRUE(ReadText(archive) == before) << "the archive changed";
  EXPECT_TRUE(WorkFiles(store).empty());
}

TEST_P(CancelCommand, AnExtractionStoppedInABigFileKeepsWhatItFinishedAndNoHalfFile) {
  MakeTree();
  ASSERT_EQ(RunLine(AddLine(archive, src, "*.*")).code, kOk);
  CommandProgress progress;
  HookedFileSystem fs;
  // Members come in name order: a0..a4, m_big1.bin, m_big2.bin, t0..t4. The cancel is set once
  // 1 MiB of a file has been written: inside m_big1.bin, while it streams.
  fs.open_hook = [&](const std::string& path, const char* mode) -> FILE* {
    if (std::string(mode) != "wb+x")
      return nullptr;
    FILE* real = NativeFileSystem().Open(path, mode);
    return real == nullptr ? nullptr : OpenWatchedTarget(real, progress);
  };
  EXPECT_EQ(Run(RestoreLine(archive, dst, true), fs, progress), kErrorCancelled);
  EXPECT_TRUE(TempFiles(dst).empty());  // no half file under a temporary name
  EXPECT_FALSE(std::filesystem::exists(dst + "/m_big1.bin"));  // nor under its own
  for (int i = 0; i < 5; ++i) {
    std::string name = "/a" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadText(dst + name), ReadText(src + name)) << name;  // finished before the stop
    EXPECT_FALSE(std::filesystem::exists(dst + "/t" + std::to_string(i) + ".txt"));
  }
}

TEST(CancelResult, HasItsOwnCodeAndText) {
  EXPECT_EQ(kErrorCancelled, 0x8020);
  EXPECT_STREQ(ResultText(kErrorCancelled), "cancelled by the user");
}

INSTANTIATE_TEST_SUITE_P(Threads, CancelCommand, ::testing::Values(1, 2, 8));

}  // namespace
}  // namespace lzh
