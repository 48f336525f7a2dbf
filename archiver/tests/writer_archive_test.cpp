// The archive writer: order, byte-identical output whatever the thread count, files that cannot be
// read, archives that cannot be written, raw copies and progress.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "archiver/format/archive_reader.h"
#include "archiver/format/archive_writer.h"
#include "archiver/format/result.h"
#include "archiver/format/writer_job.h"
#include "archiver/tests/writer_test_tree.h"

namespace lzh {
namespace {

using test::TreeItem;

// Tests the archive writer mainly by comparing whole archives byte for byte. WriteArchive runs a
// writer over a fresh file, lets a callback add the members, and returns the result, the names
// left out and the finished bytes; a result of -1 means that the file could not be created. An
// archive written with one thread, or one built without the broken file, serves as the reference
// for the other runs. ReadArchive decodes an archive from disk where paths, methods and contents
// matter. Most tests share a small tree of files that the fixture puts on disk.
struct Written {
  int result = -1;
  std::vector<std::string> skipped;
  std::vector<uint8_t> bytes;
};

// Runs a writer on a fresh archive file; add puts the members in. Its workers have reader threads
// unless read_ahead is false, so files up to kReadAheadFile are read by a reader and bigger ones
// by their worker.
template <typename Add>
Written WriteArchive(const std::string& archive, Method method, int threads, Add add,
                     WriteProgress* progress = nullptr, bool read_ahead = true) {
  Written w;
  FILE* out = std::fopen(archive.c_str(), "wb+");
  if (!out)
    return w;
  {
    // The writer ends with this scope, and only then is the file closed, which flushes it, and
    // read back.
    ArchiveWriter writer(out, method, threads, progress, read_ahead);
    add(writer);
    // Finish comes before skipped(), since a file can still turn out unreadable while the workers
    // run.
    w.result = writer.Finish();
    w.skipped = writer.skipped();
  }
  std::fclose(out);
  w.bytes = test::ReadBytes(archive);
  return w;
}

struct ReadMember {
  MemberHeader header;
  std::vector<uint8_t> data;
};

// Reads members until the end mark or the first header that fails. Both look alike to the caller,
// so each test compares the number of members before it looks at them.
std::vector<ReadMember> ReadArchive(const std::string& archive) {
  std::vector<ReadMember> members;
  FILE* in = std::fopen(archive.c_str(), "rb");
  if (!in)
    return members;
  ArchiveReader reader(in);
  for (;;) {
    ReadMember m;
    bool end = false;
    if (reader.Next(m.header, end) != kOk || end)
      break;
    MemorySink sink;
    // A member that fails to decode is reported but still added, so the positions of later members
    // do not shift.
    EXPECT_EQ(reader.Extract(m.header, sink), kOk) << m.header.path;
    m.data = std::move(sink.bytes);
    members.push_back(std::move(m));
  }
  std::fclose(in);
  return members;
}

class WriterArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    tree_ = test::SmallTree();
    source_ = temp_ / "src";
    ASSERT_TRUE(test::Materialize(tree_, source_));
  }
  // Writes to the same tree.lzh on each call. Earlier results live on in the bytes of their
  // Written, while the file on disk is that of the last call.
  Written WriteTree(Method method, int threads, WriteProgress* progress = nullptr,
                    bool read_ahead = true) {
    return WriteArchive(
        temp_ / "tree.lzh", method, threads,
        [&](ArchiveWriter& w) { test::AddTree(w, tree_, source_); }, progress, read_ahead);
  }

  test::TempFolder temp_;
  std::vector<TreeItem> tree_;
  std::string source_;
};

TEST_F(WriterArchive, SameBytesWhateverTheThreadCount) {
  for (Method method : {Method::kLh0, Method::kLh5}) {
    SCOPED_TRACE(MethodId(method));
    // One thread gives the reference that the runs with other thread counts and with or without
    // reader threads must match.
    Written one = WriteTree(method, 1);
    ASSERT_EQ(one.result, kOk);
    for (int threads : {2, 4, 0}) {
      for (bool read_ahead : {false, true}) {
        Written many = WriteTree(method, threads, nullptr, read_ahead);
        ASSERT_EQ(many.result, kOk);
        EXPECT_TRUE(many.bytes == one.bytes) << threads << " threads, read ahead " << read_ahead;
      }
    }
  }
}

TEST_F(WriterArchive, SmallFilesBehindABigHeadComeOutTheSame) {
  // The head is big and does not shrink (it gives way to stored data); the workers spool the
  // small files behind it meanwhile.
  std::vector<TreeItem> tree = {{"head.bin", false, test::Generate(6 << 20, 9, false)}};
  // Sizes run from 0 to 8999 bytes without order: file 0 is empty, file 1 has 53 bytes, file 169
  // has 8957, and file 170 wraps round to 10.
  for (int i = 0; i < 400; ++i)
    tree.push_back(
        {"s" + std::to_string(i) + ".txt", false, test::Generate(i * 53 % 9000, i, true)});
  std::string root = temp_ / "heavy";
  ASSERT_TRUE(test::Materialize(tree, root));
  auto write = [&](int threads) {
    return WriteArchive(temp_ / "heavy.lzh", Method::kLh5, threads,
                        [&](ArchiveWriter& w) { test::AddTree(w, tree, root); });
  };
  Written one = write(1);
  ASSERT_EQ(one.result, kOk);
  for (int threads : {2, 8}) {
    Written many = write(threads);
    ASSERT_EQ(many.result, kOk);
    EXPECT_TRUE(many.bytes == one.bytes) << threads << " threads";
  }
  // The file on disk is now the one from the run with 8 threads.
  std::vector<ReadMember> back = ReadArchive(temp_ / "heavy.lzh");
  ASSERT_EQ(back.size(), tree.size());
  EXPECT_TRUE(back[0].data == tree[0].data);
  // Member 0 is the head, so member 400 is s399.txt, the last one added.
  EXPECT_TRUE(back[400].data == tree[400].data);
}

TEST_F(WriterArchive, MoreThanTheReadAheadHoldsComesOutTheSame) {
  // Far more than the readers may hold at once, at the largest size they read and just above it
  // (which the workers stream themselves).
  std::vector<TreeItem> tree;
  // Even files have exactly kReadAheadFile bytes and odd ones a single byte more. Every third file
  // gets the other kind of data, so within six files each size occurs with both kinds.
  for (int i = 0; i < 24; ++i)
    tree.push_back({"f" + std::to_string(i) + ".bin", false,
                    test::Generate(kReadAheadFile + i % 2, i, i % 3 == 0)});
  std::string root = temp_ / "wide";
  ASSERT_TRUE(test::Materialize(tree, root));
  for (Method method : {Method::kLh0, Method::kLh5}) {
    SCOPED_TRACE(MethodId(method));
    auto write = [&](int threads) {
      return WriteArchive(temp_ / "wide.lzh", method, threads,
                          [&](ArchiveWriter& w) { test::AddTree(w, tree, root); });
    };
    Written one = write(1);
    ASSERT_EQ(one.result, kOk);
    Written many = write(6);
    ASSERT_EQ(many.result, kOk);
    EXPECT_TRUE(many.bytes == one.bytes);
  }
  // The last archive written is the kLh5 one made with 6 threads, and that is what is decoded
  // here.
  std::vector<ReadMember> back = ReadArchive(temp_ / "wide.lzh");
  ASSERT_EQ(back.size(), tree.size());
  for (size_t i = 0; i < tree.size(); ++i)
    EXPECT_TRUE(back[i].data == tree[i].data) << tree[i].local;
}

TEST_F(WriterArchive, MembersComeBackInOrderWithTheirData) {
  Written w = WriteTree(Method::kLh5, 4);
  ASSERT_EQ(w.result, kOk);
  // An archive closes with a zero byte where the size of the next header would stand.
  ASSERT_EQ(w.bytes.back(), 0) << "end mark";
  std::vector<ReadMember> members = ReadArchive(temp_ / "tree.lzh");
  ASSERT_EQ(members.size(), tree_.size());
  for (size_t i = 0; i < tree_.size(); ++i) {
    const TreeItem& item = tree_[i];
    const MemberHeader& h = members[i].header;
    SCOPED_TRACE(item.local);
    EXPECT_EQ(h.path, test::ArchivePath(item.local));
    EXPECT_EQ(h.is_directory, item.is_directory);
    EXPECT_TRUE(members[i].data == item.data);
    // A folder has no data, so the rules about its method do not apply.
    if (item.is_directory)
      continue;
    // Stored when small or when encoding would not make it smaller.
    bool stored = item.data.size() < 16 || item.local == "random.bin";
    EXPECT_EQ(h.method, stored ? Method::kLh0 : Method::kLh5);
    if (!stored) {
      // Strictly smaller: a member whose encoded form only equals the original would have to be
      // stored.
      EXPECT_LT(h.compressed_size, h.original_size);
    }
  }
}

// What to feed the writer in place of one file of the tree.
enum class Breakage { kOpenFails, kShorter, kLonger, kReadError };

// A FILE* that serves the given bytes and then fails with a read error.
FILE* FailingSource(const std::vector<uint8_t>* data) {
  struct Cookie {
    const std::vector<uint8_t>* data;
    size_t at = 0;
  };
  cookie_io_functions_t io = {};
  // Hands out at most the requested size per call. Once the data is used up it returns -1 where a
  // normal end of file would be 0, and stdio turns that into a read error. All the listed bytes
  // arrive first, so the failure shows only to a reader that asks for more.
  io.read = [](void* c, char* buffer, size_t size) -> ssize_t {
    Cookie* k = static_cast<Cookie*>(c);
    if (k->at >= k->data->size())
      return -1;
    size_t n = std::min(size, k->data->size() - k->at);
    std::memcpy(buffer, k->data->data() + k->at, n);
    k->at += n;
    return static_cast<ssize_t>(n);
  };
  // Runs on fclose and frees the cookie, so whoever closes the FILE also releases its state.
  io.close = [](void* c) {
    delete static_cast<Cookie*>(c);
    return 0;
  };
  // The cookie belongs to the returned FILE, but the data is only borrowed and has to outlive it.
  return fopencookie(new Cookie{data, 0}, "rb", io);
}

// The sizes of the broken file: one small enough to be read whole ahead of its job, one that its
// job streams.
constexpr size_t kBrokenSizes[] = {kReadAheadFile / 4, size_t{2} << 20};

// The file of the breakage tests as the writer is given it: listed at a size it will not have, or
// with an opener that fails to open or to read.
struct BrokenFile {
  NewMember member;
  std::function<FILE*()> open;
};

// The file at path holds exactly the bytes of data, which must number more than 1000 for kLonger.
// Only the listed size or the opener is changed, never the file itself.
BrokenFile Broken(Breakage breakage, const std::string& path, const std::vector<uint8_t>* data) {
  BrokenFile b;
  b.member.path = "broken.txt";
  b.member.size = data->size();
  // The file is shorter than its listing: 2097152 bytes are announced as 2098152, and the source
  // runs dry 1000 bytes early.
  if (breakage == Breakage::kShorter)
    b.member.size += 1000;
  // The reverse case: 2097152 bytes are announced as 2096152, so 1000 bytes are left when the
  // listed size has been read.
  if (breakage == Breakage::kLonger)
    b.member.size -= 1000;
  b.open = test::Opener(path);
  if (breakage == Breakage::kOpenFails)
    b.open = [] { return static_cast<FILE*>(nullptr); };
  if (breakage == Breakage::kReadError)
    b.open = [data] { return FailingSource(data); };
  return b;
}

TEST_F(WriterArchive, UnreadableFileIsLeftOutCompletely) {
  // The tree without the broken file. An archive that left it out completely has to equal this
  // one.
  Written expected = WriteTree(Method::kLh5, 1);
  ASSERT_EQ(expected.result, kOk);
  for (size_t size : kBrokenSizes) {
    const std::vector<uint8_t> partial = test::Generate(size, 9, true);
    const std::string broken_path = temp_ / "broken.txt";
    ASSERT_TRUE(test::WriteBytes(broken_path, partial));
    // First (streamed straight into the archive), in the middle and last.
    for (size_t victim : {size_t{0}, size_t{11}, tree_.size()}) {
      for (Breakage breakage :
           {Breakage::kOpenFails, Breakage::kShorter, Breakage::kLonger, Breakage::kReadError}) {
        BrokenFile bad = Broken(breakage, broken_path, &partial);
        for (int threads : {1, 4}) {
          SCOPED_TRACE(testing::Message()
                       << size << " bytes, before member " << victim << ", breakage "
                       << static_cast<int>(breakage) << ", threads " << threads);
          Written got =
              WriteArchive(temp_ / "got.lzh", Method::kLh5, threads, [&](ArchiveWriter& w) {
                // For victim 0 this part is empty, and for tree_.size() the other one is.
                std::vector<TreeItem> before(tree_.begin(), tree_.begin() + victim);
                std::vector<TreeItem> after(tree_.begin() + victim, tree_.end());
                test::AddTree(w, before, source_);
                w.AddFile(bad.member, bad.open);
                test::AddTree(w, after, source_);
              });
          // Leaving a file out gives an error result even though the archive is completed with its
          // end mark.
          EXPECT_EQ(got.result, kErrorWorkFile);
          EXPECT_EQ(got.skipped, std::vector<std::string>{"broken.txt"});
          // In first place this also covers bytes that reached the archive before the failure:
          // they have to be taken back, not just followed by the next member.
          EXPECT_TRUE(got.bytes == expected.bytes) << "nothing of the left-out file remains";
        }
      }
    }
  }
}

// The same breakages with a stored copy given: the copy takes the file's place, byte for byte as
// if it had been added raw, and the file is still reported as left out.
TEST_F(WriterArchive, AFileThatCannotBeReadIsReplacedByItsStoredCopy) {
  const std::vector<uint8_t> partial = test::Generate(2 << 20, 9, true);
  const std::string broken_path = temp_ / "broken.txt";
  ASSERT_TRUE(test::WriteBytes(broken_path, partial));
  NewMember good;
  good.path = "broken.txt";
  good.size = partial.size();
  const std::string old_path = temp_ / "old.lzh";
  // Makes an archive with the intact file as its only member, which is where the stored copy comes
  // from.
  ASSERT_EQ(WriteArchive(old_path, Method::kLh5, 1,
                         [&](ArchiveWriter& w) { w.AddFile(good, test::Opener(broken_path)); })
                .result,
            kOk);
  // This handle stays open through all the runs, because the copy refers to it. ReadArchive opens
  // the same file through a handle of its own.
  FILE* old = std::fopen(old_path.c_str(), "rb");
  ASSERT_NE(old, nullptr);
  std::vector<ReadMember> old_members = ReadArchive(old_path);
  ASSERT_EQ(old_members.size(), 1u);
  const MemberHeader& h = old_members[0].header;
  // The span covers header and data but not the end mark: a header of 40 bytes at offset 0 with
  // 100 bytes of data would give offset 0 and length 140.
  StoredCopy copy{old, h.header_offset, h.header_size + h.compressed_size};
  for (size_t victim : {size_t{0}, size_t{11}, tree_.size()}) {
    Written expected = WriteArchive(temp_ / "want.lzh", Method::kLh5, 1, [&](ArchiveWriter& w) {
      test::AddTree(w, {tree_.begin(), tree_.begin() + victim}, source_);
      w.AddRaw(copy.from, copy.offset, copy.length);
      test::AddTree(w, {tree_.begin() + victim, tree_.end()}, source_);
    });
    ASSERT_EQ(expected.result, kOk);
    for (Breakage breakage :
         {Breakage::kOpenFails, Breakage::kShorter, Breakage::kLonger, Breakage::kReadError}) {
      BrokenFile bad = Broken(breakage, broken_path, &partial);
      for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "before member " << victim << ", breakage "
                                        << static_cast<int>(breakage) << ", threads " << threads);
        Written got = WriteArchive(temp_ / "got.lzh", Method::kLh5, threads, [&](ArchiveWriter& w) {
          test::AddTree(w, {tree_.begin(), tree_.begin() + victim}, source_);
          // The third argument is what the writer falls back on when the opener or the read fails
          // or the size is wrong.
          w.AddFile(bad.member, bad.open, copy);
          test::AddTree(w, {tree_.begin() + victim, tree_.end()}, source_);
        });
        EXPECT_EQ(got.result, kErrorWorkFile);
        EXPECT_EQ(got.skipped, std::vector<std::string>{"broken.txt"});
        EXPECT_TRUE(got.bytes == expected.bytes) << "the stored copy stands in the file's place";
      }
    }
  }
  // Closed only after the last writer that copies from it has finished.
  std::fclose(old);
}

// A member that does not shrink is read a second time to be stored, from the same open file: an
// open costs a call into the system (under Wine, into its one server).
TEST_F(WriterArchive, AFileThatDoesNotShrinkIsOpenedOnce) {
  for (size_t size : kBrokenSizes) {
    const std::vector<uint8_t> noise = test::Generate(size, 5, false);
    const std::string path = temp_ / "noise.bin";
    ASSERT_TRUE(test::WriteBytes(path, noise));
    for (int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, threads " << threads);
      // Atomic, because the opener may be called on one of the writer's threads.
      std::atomic<int> opens{0};
      NewMember member;
      member.path = "noise.bin";
      member.size = noise.size();
      Written w = WriteArchive(temp_ / "noise.lzh", Method::kLh5, threads, [&](ArchiveWriter& a) {
        a.AddFile(member, [&] {
          ++opens;
          return test::Opener(path)();
        });
      });
      ASSERT_EQ(w.result, kOk);
      EXPECT_EQ(opens.load(), 1);
      std::vector<ReadMember> back = ReadArchive(temp_ / "noise.lzh");
      ASSERT_EQ(back.size(), 1u);
      // Shows that the member really was stored after encoding failed to shrink it. Without that,
      // a single open would prove nothing about the second read.
      EXPECT_EQ(back[0].header.method, Method::kLh0);
      EXPECT_TRUE(back[0].data == noise);
    }
  }
}

TEST_F(WriterArchive, ArchiveThatCannotBeWrittenGivesWriteError) {
  for (int threads : {1, 4}) {
    // On Linux this device opens normally, but writes to it fail as on a full disk. Since stdio
    // buffers, the error may come up only at a flush, and Finish still has to report it. Where the
    // device does not exist, this half is passed over.
    FILE* full = std::fopen("/dev/full", "wb+");
    if (full) {
      ArchiveWriter writer(full, Method::kLh5, threads);
      test::AddTree(writer, tree_, source_);
      EXPECT_EQ(writer.Finish(), kErrorWrite) << "disk full, " << threads << " threads";
      std::fclose(full);
    }
    ASSERT_TRUE(test::WriteBytes(temp_ / "readonly.lzh", {}));
    // Opened for reading only, so writes through this handle fail although the file itself exists.
    FILE* readonly = std::fopen((temp_ / "readonly.lzh").c_str(), "rb");
    ASSERT_NE(readonly, nullptr);
    ArchiveWriter writer(readonly, Method::kLh5, threads);
    test::AddTree(writer, tree_, source_);
    EXPECT_EQ(writer.Finish(), kErrorWrite) << "read-only, " << threads << " threads";
    // The sources were readable, so a failure of the archive must not be blamed on them.
    EXPECT_TRUE(writer.skipped().empty());
    std::fclose(readonly);
  }
}

TEST_F(WriterArchive, RawMembersAreCopiedVerbatimInOrder) {
  std::vector<TreeItem> first(tree_.begin(), tree_.begin() + 3);
  Written a = WriteArchive(temp_ / "a.lzh", Method::kLh5, 1,
                           [&](ArchiveWriter& w) { test::AddTree(w, first, source_); });
  ASSERT_EQ(a.result, kOk);
  std::vector<ReadMember> old_members = ReadArchive(temp_ / "a.lzh");
  ASSERT_EQ(old_members.size(), 3u);
  // Both are references into old_members, which therefore has to stay unchanged to the end of the
  // test.
  const MemberHeader& m1 = old_members[1].header;
  const MemberHeader& m2 = old_members[2].header;

  FILE* from = std::fopen((temp_ / "a.lzh").c_str(), "rb");
  ASSERT_NE(from, nullptr);
  const TreeItem& fresh = tree_[10];  // random.bin
  // The raw members go in the reverse of their old order, with a freshly encoded file between
  // them. With 4 threads, the result must follow the order of the add calls, not old offsets or
  // which work ends first.
  Written b = WriteArchive(temp_ / "b.lzh", Method::kLh5, 4, [&](ArchiveWriter& w) {
    w.AddRaw(from, m2.header_offset, m2.header_size + m2.compressed_size);
    test::AddTree(w, {fresh}, source_);
    w.AddRaw(from, m1.header_offset, m1.header_size + m1.compressed_size);
  });
  // The raw copies read from this file, so it is closed only after WriteArchive has returned.
  std::fclose(from);
  ASSERT_EQ(b.result, kOk);

  std::vector<ReadMember> members = ReadArchive(temp_ / "b.lzh");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].header.path, m2.path);
  EXPECT_EQ(members[1].header.path, test::ArchivePath(fresh.local));
  EXPECT_EQ(members[2].header.path, m1.path);
  EXPECT_TRUE(members[0].data == old_members[2].data);
  EXPECT_TRUE(members[2].data == old_members[1].data);
  // Takes n bytes from offset at; the range has to lie inside the vector.
  auto slice = [](const std::vector<uint8_t>& v, uint64_t at, uint64_t n) {
    return std::vector<uint8_t>(v.begin() + at, v.begin() + at + n);
  };
  // The checks above compare decoded data, which would also match after encoding it anew. This one
  // compares the header and compressed bytes themselves: the copied member starts at 0 in the new
  // archive and at its old offset in the other.
  EXPECT_TRUE(slice(b.bytes, 0, m2.header_size + m2.compressed_size) ==
              slice(a.bytes, m2.header_offset, m2.header_size + m2.compressed_size));
}

// Adds up what the writer reports. The counters are atomic because reports may come from several
// worker threads at once.
class CountingProgress : public WriteProgress {
 public:
  void OnMemberStarted(const NewMember&) override { ++members; }
  // The argument is added on, so it has to be the bytes done since the last report and not a
  // running total.
  void OnBytesDone(uint64_t done) override { bytes += done; }
  std::atomic<int> members{0};
  std::atomic<uint64_t> bytes{0};
};

TEST_F(WriterArchive, ProgressCountsEveryByteOnce) {
  uint64_t total = 0;
  // Folders add nothing to this sum, yet they count as members in the check below.
  for (const TreeItem& item : tree_)
    total += item.data.size();
  for (int threads : {1, 4}) {
    CountingProgress progress;
    ASSERT_EQ(WriteTree(Method::kLh5, threads, &progress).result, kOk);
    EXPECT_EQ(progress.members.load(), static_cast<int>(tree_.size()));
    EXPECT_EQ(progress.bytes.load(), total) << "incompressible data is read twice, counted once";
  }
}

}  // namespace
}  // namespace lzh
