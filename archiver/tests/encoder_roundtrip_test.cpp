// The encoder's streams decoded by our decoder and by the other LZH readers (lhasa, 7-Zip,
// libarchive), for every method on the inputs that stress it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "archiver/codec/byte_stream.h"
#include "archiver/codec/crc16.h"
#include "archiver/codec/lh_codec.h"
#include "archiver/codec/method.h"
#include "archiver/tests/test_support.h"

namespace lzh {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(Method method, const Bytes& data, size_t piece = SIZE_MAX, int threads = 0) {
  MemorySink sink;
  LhEncoder encoder(method, threads);
  for (size_t at = 0; at < data.size();) {
    size_t n = std::min(piece, data.size() - at);
    EXPECT_TRUE(encoder.Write(data.data() + at, n, sink));
    at += n;
  }
  EXPECT_TRUE(encoder.Finish(sink));
  EXPECT_EQ(encoder.compressed_size(), sink.bytes.size());
  return sink.bytes;
}

Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b)
    x = static_cast<uint8_t>(rng());
  return b;
}

Bytes Text(size_t n, uint32_t seed) {
  static const char* const words[] = {
      "the ",   "backup ", "of ",    "folder ", "is ",   "written ", "to ",      "archive ",
      "every ", "day ",    "and ",   "when ",   "a ",    "file ",    "changes ", "its ",
      "copy ",  "stays ",  "safe\n", "time ",   "slot ", "Kelvane ", "runs ",    "quietly, "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % (sizeof words / sizeof words[0])];
    while (*w && b.size() < n)
      b.push_back(static_cast<uint8_t>(*w++));
  }
  return b;
}

// Byte k with probability 2^-(k+1): code lengths far past 16 bits unless limited.
Bytes Skewed(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) {
    uint32_t r = rng() | 0x80000000u;
    x = static_cast<uint8_t>(__builtin_ctz(r) * 7);
  }
  return b;
}

// A random window followed by itself: matches at exactly the largest distance.
Bytes WindowRepeat(Method method) {
  Bytes b = Random(WindowSize(method), 5);
  Bytes copy = b;
  b.insert(b.end(), copy.begin(), copy.end());
  return b;
}

constexpr size_t kChunk = size_t{1} << 20;  // the encoder's chunk of input

// Text with stretches of random bytes, a little over three chunks, so every chunk border falls
// in different data.
Bytes SeveralChunks() {
  Bytes b;
  for (uint32_t seed = 20; b.size() < 3 * kChunk + 12345; ++seed) {
    Bytes t = Text(300000 + seed * 1000, seed);
    Bytes r = Random(20000, seed);
    b.insert(b.end(), t.begin(), t.end());
    b.insert(b.end(), r.begin(), r.end());
  }
  b.resize(3 * kChunk + 12345);
  return b;
}

constexpr size_t kPattern = 60000;  // within the -lh7- window

// A random pattern repeated: after the first copy every byte is in a match kPattern back, also
// right after a chunk border.
Bytes RepeatedPattern(size_t size) {
  Bytes pattern = Random(kPattern, 30);
  Bytes b;
  while (b.size() < size)
    b.insert(b.end(), pattern.begin(), pattern.end());
  b.resize(size);
  return b;
}

struct Input {
  const char* name;
  Bytes (*make)(Method);
};

const Input kInputs[] = {
    {"one_byte", [](Method) { return Bytes{'x'}; }},
    {"two_bytes",
     [](Method) {
       return Bytes{0, 255};
     }},
    {"same_bytes", [](Method) { return Bytes(12 << 20, 'a'); }},
    {"random", [](Method) { return Random(300000, 1); }},
    {"text", [](Method) { return Text(200000, 2); }},
    {"many_blocks", [](Method) { return Text(3 << 20, 3); }},
    {"skewed", [](Method) { return Skewed(400000, 4); }},
    {"window_repeat", WindowRepeat},
    {"several_chunks", [](Method) { return SeveralChunks(); }},
    {"mixed",
     [](Method) {
       Bytes b = Text(70000, 6);
       Bytes r = Random(40000, 7);
       b.insert(b.end(), r.begin(), r.end());
       b.insert(b.end(), 30000, 0);
       return b;
     }},
};

struct Case {
  Method method;
  const Input* input;
};

// The test's name already says which case it is; keep gtest from dumping the bytes.
void PrintTo(const Case&, std::ostream* os) {
  *os << "(see the name)";
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (Method m : {Method::kLh5, Method::kLh6, Method::kLh7}) {
    for (const Input& in : kInputs)
      cases.push_back({m, &in});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string id = MethodId(info.param.method);
  return id.substr(1, 3) + "_" + info.param.input->name;
}

class EncoderRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(EncoderRoundTrip, OurDecoderRestoresTheData) {
  Bytes data = GetParam().input->make(GetParam().method);
  Bytes packed = Encode(GetParam().method, data);
  MemorySource source(packed.data(), packed.size());
  MemorySink out;
  ASSERT_EQ(DecodeLh(GetParam().method, source, data.size(), out), DecodeStatus::kOk);
  EXPECT_TRUE(out.bytes == data);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EncoderRoundTrip, testing::ValuesIn(AllCases()), CaseName);

TEST(EncoderTest, EmptyInputWritesNothing) {
  for (Method m : {Method::kLh5, Method::kLh6, Method::kLh7})
    EXPECT_TRUE(Encode(m, {}).empty());
}

TEST(EncoderTest, OutputDoesNotDependOnThePieces) {
  Bytes data = Text(150000, 8);
  Bytes r = Random(50000, 9);
  data.insert(data.end(), r.begin(), r.end());
  Bytes t = Text(120000, 10);
  data.insert(data.end(), t.begin(), t.end());
  for (Method m : {Method::kLh5, Method::kLh6, Method::kLh7}) {
    Bytes whole = Encode(m, data);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4093}, size_t{65537}}) {
      EXPECT_TRUE(Encode(m, data, piece) == whole) << MethodId(m) << " in pieces of " << piece;
    }
  }
}

TEST(EncoderTest, CompressesText) {
  Bytes data = Text(200000, 11);
  EXPECT_LT(Encode(Method::kLh5, data).size(), data.size() / 3);
  EXPECT_LT(Encode(Method::kLh7, data).size(), Encode(Method::kLh5, data).size() + 64);
}

TEST(EncoderTest, RefusesOtherMethodsAndUseAfterFinish) {
  MemorySink sink;
  uint8_t byte = 1;
  LhEncoder lh1(Method::kLh1);
  EXPECT_FALSE(lh1.Write(&byte, 1, sink));
  LhEncoder lh5(Method::kLh5);
  EXPECT_TRUE(lh5.Write(&byte, 1, sink));
  EXPECT_TRUE(lh5.Finish(sink));
  EXPECT_FALSE(lh5.Write(&byte, 1, sink));
}

TEST(EncoderTest, ReportsARefusingSink) {
  struct Refusing : ByteSink {
    bool Write(const uint8_t*, size_t) override { return false; }
  } sink;
  Bytes data = Random(200000, 12);
  LhEncoder encoder(Method::kLh7);
  bool ok = encoder.Write(data.data(), data.size(), sink) && encoder.Finish(sink);
  EXPECT_FALSE(ok);
  EXPECT_EQ(encoder.compressed_size(), 0u);
}

// ---- Inputs of several chunks ---------------------------------------------------------------

TEST(EncoderChunksTest, SameBytesWhateverThePiecesAndThreads) {
  Bytes data = SeveralChunks();
  for (Method m : {Method::kLh5, Method::kLh7}) {
    Bytes whole = Encode(m, data);
    EXPECT_TRUE(Encode(m, data, SIZE_MAX, 1) == whole) << MethodId(m) << " on one thread";
    EXPECT_TRUE(Encode(m, data, 65536, 2) == whole) << MethodId(m) << " on two threads";
    EXPECT_TRUE(Encode(m, data, 99991) == whole) << MethodId(m) << " in odd pieces";
  }
}

TEST(EncoderChunksTest, ChunkBordersAtTheEndOfTheInput) {
  // Exactly one or two chunks, and one byte past: the last chunk is full or a single byte.
  Bytes text = SeveralChunks();
  for (size_t size : {kChunk, kChunk + 1, 2 * kChunk, 2 * kChunk + 1}) {
    Bytes data(text.begin(), text.begin() + static_cast<ptrdiff_t>(size));
    Bytes packed = Encode(Method::kLh5, data);
    EXPECT_TRUE(Encode(Method::kLh5, data, 4096, 1) == packed) << size;
    MemorySource source(packed.data(), packed.size());
    MemorySink out;
    ASSERT_EQ(DecodeLh(Method::kLh5, source, data.size(), out), DecodeStatus::kOk) << size;
    EXPECT_TRUE(out.bytes == data) << size;
  }
}

TEST(EncoderChunksTest, MatchesReachAcrossChunkBorders) {
  // Beyond the first copy every byte is a match: four chunks cost no more per byte than one,
  // which they would if each chunk had to send the pattern again.
  Bytes one = RepeatedPattern(kChunk);
  Bytes four = RepeatedPattern(4 * kChunk);
  size_t one_size = Encode(Method::kLh7, one).size();
  size_t four_size = Encode(Method::kLh7, four).size();
  size_t first_copy = Encode(Method::kLh7, Bytes(one.begin(), one.begin() + kPattern)).size();
  double per_byte_one = double(one_size - first_copy) / double(one.size() - kPattern);
  double per_byte_four = double(four_size - first_copy) / double(four.size() - kPattern);
  EXPECT_LT(per_byte_four, per_byte_one * 1.05 + 1e-4);
  Bytes packed = Encode(Method::kLh7, four);
  MemorySource source(packed.data(), packed.size());
  MemorySink out;
  ASSERT_EQ(DecodeLh(Method::kLh7, source, four.size(), out), DecodeStatus::kOk);
  EXPECT_TRUE(out.bytes == four);
}

TEST(EncoderChunksTest, ARefusingSinkStopsTheWorkers) {
  // The sink takes the first chunk's bytes, then refuses: the encoder fails cleanly and its
  // destructor collects the chunks still queued.
  struct Refusing : ByteSink {
    size_t left = 1000;
    bool Write(const uint8_t*, size_t size) override {
      if (size > left)
        return false;
      left -= size;
      return true;
    }
  } sink;
  Bytes data = Random(6 * kChunk, 31);
  LhEncoder encoder(Method::kLh5);
  bool ok = encoder.Write(data.data(), data.size(), sink) && encoder.Finish(sink);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(encoder.Finish(sink));
}

TEST(EncoderChunksTest, AResetEncoderMakesTheStreamsOfNewOnes) {
  // One encoder for many members, as the archive writer's workers keep them: after a big
  // stream, a failed one, a short one and an empty one, each stream is what a new encoder makes.
  struct Refusing : ByteSink {
    bool Write(const uint8_t*, size_t) override { return false; }
  } refusing;
  for (Method m : {Method::kLh5, Method::kLh7}) {
    LhEncoder encoder(m);
    auto encode_again = [&](const Bytes& data) {
      encoder.Reset();
      MemorySink sink;
      EXPECT_TRUE(encoder.Write(data.data(), data.size(), sink));
      EXPECT_TRUE(encoder.Finish(sink));
      EXPECT_EQ(encoder.compressed_size(), sink.bytes.size());
      return sink.bytes;
    };
    Bytes big = SeveralChunks();
    Bytes small = Text(5000, 41);
    EXPECT_TRUE(encode_again(big) == Encode(m, big)) << MethodId(m);
    EXPECT_TRUE(encode_again(small) == Encode(m, small)) << MethodId(m);
    encoder.Reset();
    Bytes random = Random(3 * kChunk, 43);
    EXPECT_FALSE(encoder.Write(random.data(), random.size(), refusing) && encoder.Finish(refusing));
    EXPECT_TRUE(encode_again(Bytes()) == Encode(m, Bytes())) << MethodId(m);
    EXPECT_TRUE(encode_again(small) == Encode(m, small)) << MethodId(m);
    EXPECT_TRUE(encode_again(big) == Encode(m, big)) << MethodId(m);
  }
}

// ---- Other readers --------------------------------------------------------------------------

using test::HaveTool;
using test::Put16;
using test::Put32;

// A one-member level-0 archive around a stream.
Bytes Level0Archive(Method method, const Bytes& data, const Bytes& packed) {
  const std::string name = "data.bin";
  Bytes h(MethodId(method), MethodId(method) + 5);
  Put32(h, static_cast<uint32_t>(packed.size()));
  Put32(h, static_cast<uint32_t>(data.size()));
  Put16(h, 0);                           // 00:00:00
  Put16(h, (20u << 9) | (1u << 5) | 1);  // 2000-01-01
  h.push_back(0x20);
  h.push_back(0);  // level
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  Put16(h, Crc16(data.data(), data.size()));
  uint8_t sum = 0;
  for (uint8_t x : h)
    sum = static_cast<uint8_t>(sum + x);
  Bytes a{static_cast<uint8_t>(h.size()), sum};
  a.insert(a.end(), h.begin(), h.end());
  a.insert(a.end(), packed.begin(), packed.end());
  a.push_back(0);
  return a;
}

bool RunForOutput(const std::string& cmd, Bytes& out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p)
    return false;
  out.clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0)
    out.insert(out.end(), chunk, chunk + n);
  return pclose(p) == 0;
}

struct Peer {
  const char* tool;
  const char* extract;  // prints the member to stdout
  const char* test;     // exits with 0 when the archive is sound
};

// Commands run in the archive's folder; the archive is t.lzh, its member data.bin.
const Peer kPeers[] = {
    {"lhasa", "lhasa xqf t.lzh >/dev/null 2>&1 && cat data.bin && rm data.bin", "lhasa tq t.lzh"},
    {"7z", "7z x -so t.lzh 2>/dev/null", "7z t t.lzh"},
    {"bsdtar", "bsdtar -xOf t.lzh 2>/dev/null", "bsdtar -tf t.lzh"},
};

std::string InFolder(const std::filesystem::path& dir, const char* command) {
  return "cd '" + dir.string() + "' && " + command;
}

class EncoderPeers : public testing::TestWithParam<Case> {};

TEST_P(EncoderPeers, OtherReadersExtractTheSameBytes) {
  Bytes data = GetParam().input->make(GetParam().method);
  Bytes packed = Encode(GetParam().method, data);
  Bytes archive = Level0Archive(GetParam().method, data, packed);
  std::string test_name = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : test_name) {
    if (c == '/')
      c = '_';
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("encoder_peer_" + std::to_string(getpid()) + "_" + test_name);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "t.lzh").string();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(archive.data(), 1, archive.size(), f);
  std::fclose(f);

  int ran = 0;
  for (const Peer& peer : kPeers) {
    if (!HaveTool(peer.tool))
      continue;
    // libarchive cannot read streams under 8 bytes; such files are stored, never compressed.
    if (std::string(peer.tool) == "bsdtar" && packed.size() < 8)
      continue;
    ++ran;
    std::string test = InFolder(dir, peer.test) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(test.c_str()), 0) << peer.tool << " test";
    Bytes out;
    EXPECT_TRUE(RunForOutput(InFolder(dir, peer.extract), out)) << peer.tool;
    EXPECT_TRUE(out == data) << peer.tool << " extracted " << out.size() << " bytes of "
                             << data.size();
  }
  std::filesystem::remove_all(dir);
  if (ran == 0)
    GTEST_SKIP() << "no LZH reader installed";
}

INSTANTIATE_TEST_SUITE_P(Inputs, EncoderPeers, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace lzh
