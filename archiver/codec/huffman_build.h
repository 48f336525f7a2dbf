#pragma once
// Length-limited Huffman code construction for the encoder (package-merge, so the lengths are
// optimal under the limit) and the canonical code values of -lh5- style tables.

#include <cstdint>

namespace lzh {

constexpr int kMaxCodeBits = 16;
constexpr int kMaxHuffmanSymbols = 512;

// Code lengths (<= max_bits) for symbols 0..n-1 with the given frequencies; unused symbols get
// 0. Returns the number of used symbols. With two or more the code is complete (Kraft sum
// exactly 2^max_bits); a single used symbol gets length 0, since the tables code it without bits.
int BuildLimitedLengths(const uint32_t* freq, int n, int max_bits, uint8_t* lengths);

// Canonical codes: sorted by (length, symbol), each the previous plus one, shifted left when
// the length grows.
void MakeCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes);

}  // namespace lzh
