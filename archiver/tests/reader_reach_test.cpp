// How far the reader reaches: level-1 headers whose extended headers add up to more than 64 KiB,
// and archives behind up to 64 KiB of other bytes. Every bound is still held. And what it reads
// whatever the order of its calls.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"
#include "archiver/tests/member_builder.h"

namespace lzh {
namespace {

using test::Bytes;
using test::ExtendedHeader;
using test::StoredFile;

struct Listing {
  int code = -1;
  std::vector<std::string> names;
};

// The archive in a temporary file at its start, as the commands read one; null when none.
FILE* TempFileOf(const Bytes& archive) {
  FILE* f = std::tmpfile();
  if (f != nullptr && std::fwrite(archive.data(), 1, archive.size(), f) != archive.size()) {
    std::fclose(f);
    return nullptr;
  }
  if (f != nullptr)
    std::rewind(f);
  return f;
}

// Lists the archive through a temporary file, as the commands read it.
Listing List(const Bytes& archive) {
  Listing listing;
  FILE* f = TempFileOf(archive);
  if (f == nullptr)
    return listing;
  ArchiveReader reader(f);
  for (;;) {
    MemberHeader m;
    bool end = false;
    listing.code = reader.Next(m, end);
    if (listing.code != kOk || end)
      break;
    NullSink sink;
    listing.code = reader.Extract(m, sink);
    if (listing.code != kOk)
      break;
    listing.names.push_back(m.path);
  }
  std::fclose(f);
  return listing;
}

// A comment extended header (0x3F) of size bytes in all.
ExtendedHeader Comment(size_t size) {
  return {0x3F, Bytes(size - 3, 'c')};
}

TEST(ReaderReachTest, Level1ExtendedHeadersBeyond64KiBAreRead) {
  StoredFile big{1, "big.txt", "data after 130 KB of extended headers", 'M', {}};
  big.extended = {Comment(65535), Comment(65535), {0x01, Bytes{'b', 'i', 'g', '.', 't', 'x', 't'}}};
  Listing listing = List(test::MakeArchive({big, {1, "next.txt", "next", 'M', {}}}));
  EXPECT_EQ(listing.code, kOk);
  EXPECT_EQ(listing.names, (std::vector<std::string>{"big.txt", "next.txt"}));
  // The total is still bounded: 17 extended headers of 64 KiB pass the cap of 1 MiB.
  StoredFile huge{1, "huge.txt", "x", 'M', std::vector<ExtendedHeader>(17, Comment(65535))};
  EXPECT_EQ(List(test::MakeArchive({huge})).code, kErrorHeaderBroken);
}

TEST(ReaderReachTest, AnArchiveBehindOtherBytesIsFoundWithin64KiB) {
  Bytes members =
      test::MakeArchive({{0, "a.txt", "first", 'M', {}}, {1, "b.txt", "second", 'M', {}}});
  // A fake header in the prefix, whose checksum is wrong, is passed over.
  Bytes fake = test::MakeArchive({{0, "fake.txt", "x", 'M', {}}});
  fake[1] ^= 0x55;
  struct Case {
    size_t prefix;
    bool with_fake;
    int code;
    size_t members;
  } cases[] = {
      {1, false, kOk, 2},
      {1000, false, kOk, 2},
      {1000, true, kOk, 2},
      {65535 - 7, false, kOk, 2},           // the last place the scan looks at
      {70000, false, kErrorNotArchive, 0},  // beyond the scan
  };
  for (const Case& c : cases) {
    Bytes archive;
    for (size_t i = 0; i < c.prefix; ++i)
      archive.push_back(static_cast<uint8_t>("some text before the archive\r\n"[i % 30]));
    if (c.with_fake)
      archive.insert(archive.begin() + 10, fake.begin(), fake.end() - 1);
    archive.insert(archive.end(), members.begin(), members.end());
    Listing listing = List(archive);
    EXPECT_EQ(listing.code, c.code) << c.prefix;
    EXPECT_EQ(listing.names.size(), c.members) << c.prefix;
  }
}

// A copy straight after its header reads on from where the header ended; any other order goes
// back to the member. Whatever the order, the bytes are the stored ones: the position the reader
// keeps is never stale.
TEST(ReaderReachTest, CopiesAndExtractsInAnyOrderReadTheStoredBytes) {
  std::vector<StoredFile> files = {
      {0, "a.txt", "the first member", 'M', {}},
      {1, "b.txt", "level 1 with an extended header", 'M', {Comment(40)}},
      {1, "c.txt", std::string(70000, 'x'), 'M', {}},  // more than one copy buffer
      {1, "d.txt", "", 'M', {}},
  };
  Bytes archive = test::MakeArchive(files);
  enum Step { kCopy, kExtract, kCopyPrevious };
  const std::vector<std::vector<Step>> orders = {
      {},                      // headers only
      {kCopy},                 // as the read-back check and the extraction pool read
      {kExtract},              // as a streamed member
      {kExtract, kCopy},       // back to the header after the data
      {kCopy, kCopy},          // the same member twice
      {kCopy, kExtract},       // back to the data after the copy
      {kCopyPrevious, kCopy},  // another member in between
  };
  for (size_t o = 0; o < orders.size(); ++o) {
    SCOPED_TRACE("order " + std::to_string(o));
    FILE* f = TempFileOf(archive);
    ASSERT_NE(f, nullptr);
    ArchiveReader reader(f);
    std::vector<MemberHeader> seen;
    for (;;) {
      MemberHeader m;
      bool end = false;
      ASSERT_EQ(reader.Next(m, end), kOk);
      if (end)
        break;
      ASSERT_LT(seen.size(), files.size());
      const std::string& data = files[seen.size()].data;
      seen.push_back(m);
      for (Step step : orders[o]) {
        const MemberHeader& which =
            step == kCopyPrevious && seen.size() > 1 ? seen[seen.size() - 2] : m;
        if (step == kExtract) {
          MemorySink out;
          ASSERT_EQ(reader.Extract(m, out), kOk);
          EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), data);
          continue;
        }
        MemorySink out;
        ASSERT_EQ(reader.CopyRaw(which, out), kOk);
        Bytes stored(archive.begin() + static_cast<long>(which.header_offset),
                     archive.begin() + static_cast<long>(which.header_offset + which.header_size +
                                                         which.compressed_size));
        EXPECT_EQ(out.bytes, stored) << which.path;
      }
    }
    EXPECT_EQ(seen.size(), files.size());
    std::fclose(f);
  }
}

}  // namespace
}  // namespace lzh
