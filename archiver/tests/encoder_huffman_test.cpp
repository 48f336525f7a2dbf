// The length-limited code builder and the canonical codes under the encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "archiver/codec/huffman_build.h"

namespace lzh {
namespace {

struct LengthCase {
  const char* name;
  std::vector<uint32_t> freq;
};

// Fibonacci weights give a Huffman tree that is a chain, where n symbols need n - 1 bits: 17
// symbols need 16, while 25 would need 24 and so make the limit take effect.
std::vector<uint32_t> Fibonacci(int n) {
  std::vector<uint32_t> f(n);
  for (int i = 0; i < n; ++i)
    f[i] = i < 2 ? 1 : f[i - 1] + f[i - 2];
  return f;
}

// Up to 32 symbols, each weight exceeds the sum of those before it, so this tree is a chain too.
// The shift stops at 31 because shifting a 32-bit value by 32 is undefined.
std::vector<uint32_t> Geometric(int n) {
  std::vector<uint32_t> f(n);
  for (int i = 0; i < n; ++i)
    f[i] = 1u << (i < 31 ? i : 31);
  return f;
}

std::vector<uint32_t> BlockLike() {
  // 510 symbols: a few frequent literals, a long tail of ones, many unused.
  std::vector<uint32_t> f(510, 0);
  for (int i = 0; i < 256; ++i)
    f[i] = (i % 3 == 0) ? 1 : (i * 37) % 900;
  // Only even symbols get a weight here, from 10000 at 256 down to 232 at 508.
  for (int i = 256; i < 510; i += 2)
    f[i] = 60000 / (i - 250);
  return f;
}

std::vector<uint32_t> Equal(int n) {
  return std::vector<uint32_t>(n, 7);
}

class LengthLimitTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthLimitTest, CompleteAndWithinSixteenBits) {
  const std::vector<uint32_t>& freq = GetParam().freq;
  int n = static_cast<int>(freq.size());
  // An entry the builder leaves unwritten keeps 99 and fails the checks below.
  std::vector<uint8_t> len(n, 99);
  int used = BuildLimitedLengths(freq.data(), n, kMaxCodeBits, len.data());

  int expected_used = 0;
  // Sums code space in units of the longest code. Reaching exactly 2^kMaxCodeBits means no bit
  // pattern is unused or claimed twice: {5, 1} gives two one-bit codes, half the space each.
  uint64_t kraft = 0;
  for (int i = 0; i < n; ++i) {
    if (freq[i] != 0)
      ++expected_used;
    EXPECT_EQ(len[i] == 0, freq[i] == 0) << "symbol " << i;
    EXPECT_LE(len[i], kMaxCodeBits) << "symbol " << i;
    if (len[i] != 0)
      kraft += uint64_t{1} << (kMaxCodeBits - len[i]);
  }
  EXPECT_EQ(used, expected_used);
  EXPECT_EQ(kraft, uint64_t{1} << kMaxCodeBits);
  // A rarer symbol never gets a shorter code than a more frequent one.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Equal weights are left out because their lengths may differ: 1, 1, 1 gives one 1-bit code
      // and two 2-bit codes.
      if (freq[i] != 0 && freq[j] != 0 && freq[i] < freq[j]) {
        EXPECT_GE(len[i], len[j]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frequencies, LengthLimitTest,
                         testing::Values(LengthCase{"two", {5, 1}}, LengthCase{"three", {1, 1, 1}},
                                         LengthCase{"sparse", {0, 3, 0, 0, 9, 0, 1, 0}},
                                         LengthCase{"fibonacci_25", Fibonacci(25)},
                                         LengthCase{"fibonacci_40", Fibonacci(40)},
                                         LengthCase{"geometric_32", Geometric(32)},
                                         LengthCase{"fibonacci_tail_of_p_table", Fibonacci(17)},
                                         LengthCase{"equal_510", Equal(510)},
                                         LengthCase{"equal_19", Equal(19)},
                                         LengthCase{"block_like", BlockLike()}),
                         [](const testing::TestParamInfo<LengthCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(LengthLimitTest, UnlimitedWhenTheTreeFits) {
  // Frequencies 1, 1, 2, 4, 8 need at most 4 bits: the plain Huffman lengths come back.
  uint32_t freq[] = {1, 1, 2, 4, 8};
  uint8_t len[5];
  BuildLimitedLengths(freq, 5, kMaxCodeBits, len);
  EXPECT_EQ(std::vector<uint8_t>(len, len + 5), (std::vector<uint8_t>{4, 4, 3, 2, 1}));
}

TEST(LengthLimitTest, OneOrNoSymbolGetsNoBits) {
  uint32_t one[] = {0, 0, 12, 0};
  uint32_t none[] = {0, 0, 0, 0};
  uint8_t len[4];
  // A lone symbol gets length 0 just like an unused one, so the returned count is what tells that
  // it exists.
  EXPECT_EQ(BuildLimitedLengths(one, 4, kMaxCodeBits, len), 1);
  EXPECT_EQ(std::vector<uint8_t>(len, len + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(BuildLimitedLengths(none, 4, kMaxCodeBits, len), 0);
}

TEST(CanonicalCodeTest, OrderedByLengthThenSymbol) {
  // The worked example of the canonical scheme: lengths 3,3,3,3,3,2,4,4.
  uint8_t len[] = {3, 3, 3, 3, 3, 2, 4, 4};
  uint16_t code[8];
  MakeCanonicalCodes(len, 8, code);
  // Symbol 5 has the shortest code, 00. The 3-bit codes start at (00 + 1) << 1 = 010 and run to
  // 110; the 4-bit codes start at (110 + 1) << 1 = 1110.
  EXPECT_EQ(std::vector<uint16_t>(code, code + 8),
            (std::vector<uint16_t>{0b010, 0b011, 0b100, 0b101, 0b110, 0b00, 0b1110, 0b1111}));
}

}  // namespace
}  // namespace lzh
