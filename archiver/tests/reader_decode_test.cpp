// Decoder edge cases on hand-made streams: the n = 0 table forms, long blocks, references into
// the space-filled history, and every kind of impossible table.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archiver/codec/lh_codec.h"

namespace lzh {
namespace {

// Packs MSB-first bit fields as the block format stores them.
class BitPacker {
 public:
  BitPacker& Put(uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (count_ % 8 == 0)
        bytes_.push_back(0);
      if ((value >> i) & 1)
        bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
      count_ += 1;
    }
    return *this;
  }
  // A T or P code length in its 3-bit / unary form.
  BitPacker& Length(unsigned length) {
    if (length < 7)
      return Put(length, 3);
    Put(7, 3);
    for (unsigned i = 7; i < length; ++i)
      Put(1, 1);
    return Put(0, 1);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  unsigned count_ = 0;
};

struct Decoded {
  DecodeStatus status;
  std::string text;
};

Decoded Decode(Method method, const std::vector<uint8_t>& stream, uint64_t size) {
  MemorySource in(stream.data(), stream.size());
  MemorySink out(1 << 24);
  DecodeStatus status = DecodeLh(method, in, size, out);
  return {status, std::string(out.bytes.begin(), out.bytes.end())};
}

// A block whose three tables are all in the one-symbol form: c repeated count times for free.
BitPacker& SingleBlock(BitPacker& b, unsigned count, unsigned c, unsigned p, unsigned pbit) {
  return b.Put(count, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(c, 9).Put(0, pbit).Put(p, pbit);
}

TEST(ReaderDecodeTest, EmptyMemberReadsNothing) {
  Decoded d = Decode(Method::kLh5, {}, 0);
  EXPECT_EQ(d.status, DecodeStatus::kOk);
  EXPECT_TRUE(d.text.empty());
}

TEST(ReaderDecodeTest, SingleSymbolTablesCostNoBits) {
  for (Method m : {Method::kLh4, Method::kLh5, Method::kLh6, Method::kLh7}) {
    unsigned pbit = m == Method::kLh6 || m == Method::kLh7 ? 5 : 4;
    BitPacker b;
    SingleBlock(b, 65535, 'x', 0, pbit);
    SingleBlock(b, 3, 'y', 0, pbit);
    Decoded d = Decode(m, b.bytes(), 65537);
    ASSERT_EQ(d.status, DecodeStatus::kOk) << MethodId(m);
    EXPECT_EQ(d.text, std::string(65535, 'x') + "yy");
  }
}

TEST(ReaderDecodeTest, MatchesBeforeTheFirstByteYieldSpaces) {
  // Length symbol 256 (3 bytes) at position symbol 13 with 12 extra bits 0: 4097 back.
  BitPacker b;
  SingleBlock(b, 2, 256, 13, 4).Put(0, 12).Put(0, 12);
  Decoded d = Decode(Method::kLh5, b.bytes(), 6);
  ASSERT_EQ(d.status, DecodeStatus::kOk);
  EXPECT_EQ(d.text, "      ");
}

TEST(ReaderDecodeTest, CanonicalCodesFromThePreTable) {
  // T lengths 0,0,1,1 (skip field 0): T2 = "0", T3 = "1". C: 97 zeros (T2, 9 bits 77), then
  // 'a' and 'b' of length 1, so 'a' = 0 and 'b' = 1.
  BitPacker b;
  b.Put(8, 16).Put(4, 5).Length(0).Length(0).Length(1).Put(0, 2).Length(1);
  b.Put(99, 9).Put(0, 1).Put(77, 9).Put(1, 1).Put(1, 1);
  b.Put(0, 4).Put(0, 4);
  b.Put(0b01100101, 8);
  Decoded d = Decode(Method::kLh5, b.bytes(), 8);
  ASSERT_EQ(d.status, DecodeStatus::kOk);
  EXPECT_EQ(d.text, "abbaabab");
}

TEST(ReaderDecodeTest, ImpossibleTablesAreBrokenData) {
  struct Case {
    const char* what;
    BitPacker stream;
  };
  std::vector<Case> cases;
  cases.push_back({"block of 0 symbols", BitPacker().Put(0, 16).Put(0, 5).Put(0, 5)});
  cases.push_back({"T count above 19", BitPacker().Put(1, 16).Put(20, 5)});
  cases.push_back({"single T symbol 19", BitPacker().Put(1, 16).Put(0, 5).Put(19, 5)});
  cases.push_back({"T over-full", BitPacker().Put(1, 16).Put(3, 5).Length(1).Length(1).Length(1)});
  cases.push_back({"T incomplete", BitPacker().Put(1, 16).Put(2, 5).Length(1).Length(0)});
  cases.push_back({"T length 17", BitPacker().Put(1, 16).Put(2, 5).Length(17).Length(1)});
  cases.push_back(
      {"T skip past n", BitPacker().Put(1, 16).Put(4, 5).Length(1).Length(1).Length(0).Put(3, 2)});
  cases.push_back(
      {"single C symbol 510", BitPacker().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(510, 9)});
  cases.push_back({"C count above 510", BitPacker().Put(1, 16).Put(0, 5).Put(0, 5).Put(511, 9)});
  // T single symbol 2 (20+ zeros) makes a run past n = 5.
  cases.push_back({"C run past n", BitPacker().Put(1, 16).Put(0, 5).Put(2, 5).Put(5, 9).Put(0, 9)});
  // T single symbol 3: every C length 1, over-full.
  cases.push_back({"C over-full", BitPacker().Put(1, 16).Put(0, 5).Put(3, 5).Put(3, 9)});
  cases.push_back({"P count above 14",
                   BitPacker().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('a', 9).Put(15, 4)});
  cases.push_back(
      {"single P symbol 14",
       BitPacker().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('a', 9).Put(0, 4).Put(14, 4)});
  // A match with an empty P table (n = 1, length 0).
  cases.push_back(
      {"empty P table used",
       BitPacker().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(256, 9).Put(1, 4).Length(0)});
  for (Case& c : cases) {
    EXPECT_EQ(Decode(Method::kLh5, c.stream.bytes(), 100).status, DecodeStatus::kBrokenData)
        << c.what;
  }
}

TEST(ReaderDecodeTest, DataEndingEarlyReadsZerosThenFails) {
  // Literal 'z' for free forever, then the data ends: a second block header of zero bits follows,
  // which is a block of 0 symbols.
  BitPacker b;
  SingleBlock(b, 10, 'z', 0, 4);
  EXPECT_EQ(Decode(Method::kLh5, b.bytes(), 10).status, DecodeStatus::kOk);
  EXPECT_EQ(Decode(Method::kLh5, b.bytes(), 11).status, DecodeStatus::kBrokenData);
}

TEST(ReaderDecodeTest, ArbitraryBytesNeverCrash) {
  std::mt19937 random(12345);
  for (Method m : {Method::kLh1, Method::kLh4, Method::kLh5, Method::kLh6, Method::kLh7}) {
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> stream(1 + random() % 400);
      for (uint8_t& byte : stream)
        byte = static_cast<uint8_t>(random());
      // Mostly sane first tables, so decoding gets past the headers often.
      if (round % 2 == 0 && stream.size() > 3)
        stream[2] = 0x00;
      Decoded d = Decode(m, stream, 1 + random() % 100000);
      EXPECT_LE(d.text.size(), 100000u);
    }
  }
}

TEST(ReaderDecodeTest, RefusedOutputStops) {
  BitPacker b;
  SingleBlock(b, 1000, 'q', 0, 4);
  MemorySource in(b.bytes().data(), b.bytes().size());
  MemorySink out(10);
  EXPECT_EQ(DecodeLh(Method::kLh5, in, 1000, out), DecodeStatus::kWriteFailed);
}

}  // namespace
}  // namespace lzh
