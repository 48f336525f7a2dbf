#pragma once
// Writes one -lh5-/-lh6-/-lh7- block: the symbol count, the T, C and P tables and the symbols.

#include <cstdint>

#include "archiver/codec/bit_writer.h"

namespace lzh {

constexpr int kNumC = 510;    // literals 0..255, match lengths 3..256 as 256..509
constexpr int kNumT = 19;     // pre-table for the C code lengths
constexpr int kMaxNumP = 17;  // position slots of -lh7-
constexpr int kMaxBlockSymbols = 65535;

// Position slot of a match: the bit length of distance - 1.
inline int PositionSlot(uint32_t offset) {
  return offset == 0 ? 0 : 32 - __builtin_clz(offset);
}

// Ways to lengthen a block's tables by a few bits without changing its symbols: one more
// (zero) code length than needed in the P or the T table.
enum class BlockPadding { kNone, kPTableZero, kTTableZero };

struct BlockData {
  const uint16_t* symbols;  // C symbols
  const uint16_t* offsets;  // distance - 1 of each match, in order
  uint32_t count;           // C symbols, 1..65535
  const uint32_t* c_freq;   // kNumC entries
  const uint32_t* p_freq;   // num_p entries
  int num_p;                // 14 for -lh5-, 16 for -lh6-, 17 for -lh7-
  int p_bits;               // bits of the P count: 4 or 5
  BlockPadding padding = BlockPadding::kNone;
};

void WriteBlock(const BlockData& block, BitWriter& out);

}  // namespace lzh
