// The reader against real archives from many LZH writers (../shared/lzh-corpus): whatever lhasa
// extracts, we extract to the same bytes under the same names.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "archiver/codec/crc16.h"
#include "archiver/format/archive_reader.h"
#include "archiver/format/result.h"
#include "archiver/tests/test_support.h"

namespace lzh {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Slashed(std::string s) {
  for (char& c : s) {
    if (c == kPathSeparator)
      c = '/';
  }
  return s;
}

struct ReadResult {
  Result error = kOk;  // the first error of Next or Extract
  Files files;         // regular files by lower-case path
  bool has_symlink = false, has_dotdot = false, has_absolute = false;
};

ReadResult ReadArchive(const fs::path& archive) {
  ReadResult result;
  FILE* f = std::fopen(archive.string().c_str(), "rb");
  if (!f) {
    result.error = kErrorArchiveOpen;
    return result;
  }
  ArchiveReader reader(f);
  for (;;) {
    MemberHeader m;
    bool end = false;
    Result r = reader.Next(m, end);
    if (r != kOk || end) {
      result.error = r;
      break;
    }
    std::string path = Slashed(m.path);
    result.has_symlink |= m.is_symlink;
    result.has_absolute |= m.absolute;
    result.has_dotdot |= ("/" + path + "/").find("/../") != std::string::npos;
    MemorySink sink;
    r = reader.Extract(m, sink);
    if (r != kOk) {
      result.error = r;
      break;
    }
    if (!m.is_directory && !m.is_symlink)
      result.files[Lower(path)] = sink.bytes;
  }
  std::fclose(f);
  return result;
}

// Runs lhasa in a scratch folder; returns its exit status, or -1 when it could not run.
int ExtractWithLhasa(const fs::path& archive, const fs::path& into, Files& files) {
  std::string command = "cd '" + into.string() + "' && lhasa xqf '" + archive.string() +
                        "' </dev/null >/dev/null 2>&1";
  int status = std::system(command.c_str());
  for (const auto& entry : fs::recursive_directory_iterator(into)) {
    if (!entry.is_regular_file() || entry.is_symlink())
      continue;
    std::vector<uint8_t> bytes;
    if (!test::ReadWholeFile(entry.path(), bytes))
      return -1;
    files[Lower(fs::relative(entry.path(), into).generic_string())] = bytes;
  }
  return status;
}

std::vector<fs::path> CorpusArchives() {
  std::vector<fs::path> all;
  fs::path corpus = test::CorpusDir();
  if (corpus.empty())
    return all;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lzh")
      all.push_back(entry.path());
  }
  std::sort(all.begin(), all.end());
  return all;
}

TEST(ReaderCrcTest, CheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(text), 9), 0xBB3D);
}

// Uses ../shared/lzh-corpus and the lhasa tool.
TEST(ReaderCorpusTest, ExtractsWhatLhasaExtracts) {
  std::vector<fs::path> archives = CorpusArchives();
  if (archives.empty())
    GTEST_SKIP() << "no ../shared/lzh-corpus";
  if (!test::HaveTool("lhasa"))
    GTEST_SKIP() << "lhasa is not installed";
  int compared = 0;
  for (const fs::path& archive : archives) {
    SCOPED_TRACE(archive.string());
    ReadResult ours = ReadArchive(archive);
    // Never let lhasa follow a stored symlink or a ".." out of the scratch folder.
    if (ours.has_symlink || ours.has_dotdot)
      continue;
    test::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    Files theirs;
    int status = ExtractWithLhasa(archive, scratch.path(), theirs);
    ASSERT_NE(status, -1);
    // lhasa also stops at things that are not the reader's business (easubdir.lzh stores a
    // file and then a folder of the same name); truncated.lzh is checked on its own below.
    if (status != 0)
      continue;
    EXPECT_EQ(ours.error, kOk) << ResultText(ours.error);
    // lhasa 0.3.1 sees no members at all in h0_subdir.lzh (level-0 folders with empty names),
    // where we find its file.
    if (!theirs.empty()) {
      EXPECT_EQ(ours.files.size(), theirs.size());
    }
    for (const auto& [name, bytes] : theirs) {
      auto it = ours.files.find(name);
      ASSERT_NE(it, ours.files.end()) << name;
      EXPECT_TRUE(it->second == bytes) << name;
    }
    compared += 1;
  }
  EXPECT_GT(compared, 30);
}

// Uses ../shared/lzh-corpus.
TEST(ReaderCorpusTest, RegressionArchivesAreFlagged) {
  fs::path corpus = test::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no ../shared/lzh-corpus";
  ReadResult dotdot = ReadArchive(corpus / "regression" / "dotdot.lzh");
  EXPECT_EQ(dotdot.error, kOk);
  EXPECT_TRUE(dotdot.has_dotdot);
  EXPECT_EQ(dotdot.files.count("../evil1.txt"), 1u);
  EXPECT_EQ(dotdot.files.count("foo/../../evil2.txt"), 1u);
  ReadResult abspath = ReadArchive(corpus / "regression" / "abspath.lzh");
  EXPECT_TRUE(abspath.has_absolute);
  EXPECT_EQ(abspath.files.count("tmp/absolute_path.txt"), 1u);
  EXPECT_EQ(ReadArchive(corpus / "regression" / "truncated.lzh").error, kErrorArchiveRead);
  ReadResult link = ReadArchive(corpus / "regression" / "symlink2.lzh");
  EXPECT_TRUE(link.has_symlink);
  EXPECT_EQ(link.files.count("etc/passwd"), 1u);
}

// Uses ../shared/lzh-corpus. A damaged byte anywhere in compressed data is reported, never
// extracted as a silently different file.
TEST(ReaderCorpusTest, DamagedDataIsReported) {
  fs::path corpus = test::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no ../shared/lzh-corpus";
  for (const char* name : {"lha213/lh5.lzh", "lha_unix114i/h2_lh6.lzh", "lha_unix114i/h1_lh7.lzh",
                           "lha_unix114i/h0_lh0.lzh"}) {
    std::vector<uint8_t> original;
    ASSERT_TRUE(test::ReadWholeFile(corpus / name, original)) << name;
    for (size_t offset : {size_t{80}, size_t{1000}, size_t{3333}, original.size() - 30}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(offset));
      test::ScratchDir scratch;
      std::vector<uint8_t> damaged = original;
      damaged[offset] ^= 0x24;
      fs::path copy = scratch.path() / "damaged.lzh";
      ASSERT_TRUE(test::WriteWholeFile(copy, damaged));
      Result error = ReadArchive(copy).error;
      EXPECT_TRUE(error == kErrorChecksum || error == kErrorHuffman) << ResultText(error);
    }
  }
}

// Uses ../shared/lzh-corpus. An archive behind a program stub is found by its first header.
TEST(ReaderCorpusTest, FindsArchiveAfterProgramStub) {
  fs::path corpus = test::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no ../shared/lzh-corpus";
  std::vector<uint8_t> archive;
  ASSERT_TRUE(test::ReadWholeFile(corpus / "lha_unix114i" / "h2_subdir.lzh", archive));
  std::vector<uint8_t> sfx(5000, 0x90);
  sfx[0] = 'M';
  sfx[1] = 'Z';
  // A decoy that looks like a header but whose checksum is wrong.
  const char decoy[] = "\x30\x00-lh5-";
  sfx.insert(sfx.begin() + 1200, decoy, decoy + 7);
  sfx.insert(sfx.end(), archive.begin(), archive.end());
  test::ScratchDir scratch;
  fs::path path = scratch.path() / "sfx.exe";
  ASSERT_TRUE(test::WriteWholeFile(path, sfx));
  ReadResult result = ReadArchive(path);
  EXPECT_EQ(result.error, kOk) << ResultText(result.error);
  EXPECT_EQ(result.files.count("subdir/subdir2/hello.txt"), 1u);
}

// An -lh1- member of 37,329 symbols (so the adaptive tree is rebuilt once), checked against
// lhasa when it is installed; the fuzzer's seeds hold a short piece of it.
TEST(ReaderArchiveTest, DecodesLh1) {
  const char* source = std::getenv("KELVANE_SOURCE_DIR");
  if (!source)
    GTEST_SKIP() << "KELVANE_SOURCE_DIR is not set";
  fs::path archive = fs::path(source) / "archiver/tests/fixtures/lh1_words.lzh";
  ReadResult ours = ReadArchive(archive);
  ASSERT_EQ(ours.error, kOk) << ResultText(ours.error);
  ASSERT_EQ(ours.files.size(), 1u);
  EXPECT_EQ(ours.files.begin()->second.size(), 56000u);
  if (!test::HaveTool("lhasa"))
    return;
  test::ScratchDir scratch;
  Files theirs;
  ASSERT_EQ(ExtractWithLhasa(archive, scratch.path(), theirs), 0);
  EXPECT_TRUE(theirs == ours.files);
}

TEST(ReaderArchiveTest, RefusesWhatIsNoArchive) {
  test::ScratchDir scratch;
  fs::path path = scratch.path() / "text.lzh";
  const char text[] = "This is just some text, not an archive.";
  ASSERT_TRUE(test::WriteWholeFile(path, std::vector<uint8_t>(text, text + sizeof text)));
  EXPECT_EQ(ReadArchive(path).error, kErrorNotArchive);
  ASSERT_TRUE(test::WriteWholeFile(path, {}));
  EXPECT_EQ(ReadArchive(path).error, kOk);  // empty: no members
}

}  // namespace
}  // namespace lzh
