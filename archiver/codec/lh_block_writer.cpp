#include "archiver/codec/lh_block_writer.h"

#include "archiver/codec/huffman_build.h"

namespace lzh {
namespace {

struct Token {
  uint8_t symbol;  // T symbol
  uint8_t extra_bits;
  uint16_t extra;
};

// A T or P code length: 3 bits, and for 7 and more a unary tail of ones ended by a zero.
void PutLengthCode(BitWriter& out, int len) {
  if (len < 7) {
    out.Put(static_cast<uint32_t>(len), 3);
    return;
  }
  int ones = len - 7;
  out.Put(7, 3);
  out.Put(((1u << ones) - 1) << 1, ones + 1);
}

int TrimmedCount(const uint8_t* lengths, int n) {
  while (n > 0 && lengths[n - 1] == 0)
    --n;
  return n;
}

int OnlySymbol(const uint32_t* freq, int n) {
  for (int i = 0; i < n; ++i) {
    if (freq[i] != 0)
      return i;
  }
  return 0;
}

// The C code lengths as T tokens: a length L is T symbol L + 2; zero runs use T 0..2.
int TokenizeCLengths(const uint8_t* c_len, int n, Token* tokens) {
  int count = 0;
  for (int i = 0; i < n;) {
    if (c_len[i] != 0) {
      tokens[count++] = {static_cast<uint8_t>(c_len[i] + 2), 0, 0};
      ++i;
      continue;
    }
    int run = 1;
    while (i + run < n && c_len[i + run] == 0)
      ++run;
    i += run;
    while (run > 0) {
      if (run <= 2) {
        tokens[count++] = {0, 0, 0};
        run -= 1;
      } else if (run <= 18) {
        tokens[count++] = {1, 4, static_cast<uint16_t>(run - 3)};
        run = 0;
      } else if (run == 19) {
        tokens[count++] = {0, 0, 0};
        tokens[count++] = {1, 4, 15};
        run = 0;
      } else {
        int take = run < 531 ? run : 531;
        tokens[count++] = {2, 9, static_cast<uint16_t>(take - 20)};
        run -= take;
      }
    }
  }
  return count;
}

void WriteTTable(BitWriter& out, const uint8_t* t_len, int used, const uint32_t* t_freq,
                 bool extra_zero) {
  if (used < 2) {
    out.Put(0, 5);
    out.Put(static_cast<uint32_t>(OnlySymbol(t_freq, kNumT)), 5);
    return;
  }
  int n = TrimmedCount(t_len, kNumT);
  if (extra_zero && n < kNumT)
    ++n;
  out.Put(static_cast<uint32_t>(n), 5);
  for (int i = 0; i < n;) {
    PutLengthCode(out, t_len[i++]);
    if (i == 3) {
      // Lengths 3..5 are usually zero (C lengths 1..3 are rare): a 2-bit count skips them.
      int skip = 0;
      while (skip < 3 && 3 + skip < n && t_len[3 + skip] == 0)
        ++skip;
      out.Put(static_cast<uint32_t>(skip), 2);
      i += skip;
    }
  }
}

void WriteCTable(BitWriter& out, const uint8_t* c_len, bool extra_t_zero) {
  Token tokens[kNumC + 1];
  int n = TrimmedCount(c_len, kNumC);
  int token_count = TokenizeCLengths(c_len, n, tokens);
  uint32_t t_freq[kNumT] = {};
  for (int i = 0; i < token_count; ++i)
    ++t_freq[tokens[i].symbol];
  uint8_t t_len[kNumT];
  uint16_t t_code[kNumT];
  int used = BuildLimitedLengths(t_freq, kNumT, kMaxCodeBits, t_len);
  MakeCanonicalCodes(t_len, kNumT, t_code);
  WriteTTable(out, t_len, used, t_freq, extra_t_zero);

  out.Put(static_cast<uint32_t>(n), 9);
  for (int i = 0; i < token_count; ++i) {
    const Token& t = tokens[i];
    if (used >= 2)
      out.Put(t_code[t.symbol], t_len[t.symbol]);
    if (t.extra_bits != 0)
      out.Put(t.extra, t.extra_bits);
  }
}

// Writes the P table; returns the number of used slots.
int WritePTable(BitWriter& out, const BlockData& block, uint8_t* p_len) {
  int used = BuildLimitedLengths(block.p_freq, block.num_p, kMaxCodeBits, p_len);
  if (used < 2) {
    out.Put(0, block.p_bits);
    out.Put(static_cast<uint32_t>(OnlySymbol(block.p_freq, block.num_p)), block.p_bits);
    return used;
  }
  int n = TrimmedCount(p_len, block.num_p);
  if (block.padding == BlockPadding::kPTableZero && n < block.num_p)
    ++n;
  out.Put(static_cast<uint32_t>(n), block.p_bits);
  for (int i = 0; i < n; ++i)
    PutLengthCode(out, p_len[i]);
  return used;
}

}  // namespace

void WriteBlock(const BlockData& block, BitWriter& out) {
  out.Put(block.count, 16);

  uint8_t c_len[kNumC];
  uint16_t c_code[kNumC];
  int c_used = BuildLimitedLengths(block.c_freq, kNumC, kMaxCodeBits, c_len);
  if (c_used == 1) {
    // The n = 0 form would make this block's symbols cost no bits, and libarchive fails on -lh5-
    // after a long such block (12 MB of one byte, tested); so the symbol gets a two-symbol code
    // with an unused neighbour, one bit a symbol.
    int only = OnlySymbol(block.c_freq, kNumC);
    c_len[only] = 1;
    c_len[only == 0 ? 1 : only - 1] = 1;
    c_used = 2;
  }
  if (c_used < 2) {
    // One symbol: an empty T table and the symbol itself, which then costs no bits.
    out.Put(0, 5);
    out.Put(0, 5);
    out.Put(0, 9);
    out.Put(static_cast<uint32_t>(OnlySymbol(block.c_freq, kNumC)), 9);
  } else {
    WriteCTable(out, c_len, block.padding == BlockPadding::kTTableZero);
  }
  MakeCanonicalCodes(c_len, kNumC, c_code);

  uint8_t p_len[kMaxNumP];
  uint16_t p_code[kMaxNumP];
  int p_used = WritePTable(out, block, p_len);
  MakeCanonicalCodes(p_len, block.num_p, p_code);

  const uint16_t* offset = block.offsets;
  for (uint32_t i = 0; i < block.count; ++i) {
    unsigned s = block.symbols[i];
    if (c_used >= 2)
      out.Put(c_code[s], c_len[s]);
    if (s < 256)
      continue;
    uint32_t d = *offset++;
    int slot = PositionSlot(d);
    if (p_used >= 2)
      out.Put(p_code[slot], p_len[slot]);
    if (slot >= 2)
      out.Put(d - (1u << (slot - 1)), slot - 1);
  }
}

}  // namespace lzh
