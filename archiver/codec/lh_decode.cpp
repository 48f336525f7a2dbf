// -lh4- .. -lh7- decoding: blocks of static Huffman codes over an LZ77 stream (the layout is in
// the format notes). Every count and length read from the stream is checked before use, so no
// input can make the decoder index outside its tables or its window.

#include <memory>
#include <new>

#include "archiver/codec/bit_reader.h"
#include "archiver/codec/huffman_decode.h"
#include "archiver/codec/lh1_decode.h"
#include "archiver/codec/lh_codec.h"
#include "archiver/codec/lh_window.h"

namespace lzh {
namespace {

constexpr unsigned kNc = 510;  // literal/length symbols
constexpr unsigned kNt = 19;   // pre-table symbols
constexpr unsigned kTBits = 5;
constexpr unsigned kCBits = 9;

struct BlockDecoder {
  explicit BlockDecoder(ByteSource& in) : bits(in) {}

  LhBitReader bits;
  HuffmanDecodeTable t_table{8};
  HuffmanDecodeTable c_table{12};
  HuffmanDecodeTable p_table{8};
  uint8_t lengths[kNc];
};

// A T or P code length: 3 bits, and 7 continues with one more per 1 bit up to a 0 bit.
bool ReadCodeLength(LhBitReader& in, uint8_t& length) {
  in.Refill();
  unsigned v = in.Peek(3);
  in.Skip(3);
  if (v == 7) {
    // Ten ones would already make 17, beyond the limit: look at 10 bits at most.
    uint32_t next = in.Peek(10);
    unsigned ones = 0;
    while (ones < 10 && (next & (1u << (9 - ones))))
      ones += 1;
    if (ones == 10)
      return false;
    in.Skip(ones + 1);
    v += ones;
  }
  length = static_cast<uint8_t>(v);
  return v <= HuffmanDecodeTable::kMaxLength;
}

// Reads a T or P table of at most symbols entries; skip_field marks the T table's 2-bit run.
bool ReadSmallTable(LhBitReader& in, HuffmanDecodeTable& table, unsigned symbols,
                    unsigned count_bits, bool skip_field, uint8_t* lengths) {
  unsigned n = in.Get(count_bits);
  if (n == 0) {
    unsigned only = in.Get(count_bits);
    if (only >= symbols)
      return false;
    table.BuildSingle(only);
    return true;
  }
  if (n > symbols)
    return false;
  unsigned i = 0;
  while (i < n) {
    if (!ReadCodeLength(in, lengths[i]))
      return false;
    i += 1;
    if (skip_field && i == 3) {
      unsigned zeros = in.Get(2);
      if (i + zeros > n)
        return false;
      for (unsigned k = 0; k < zeros; ++k)
        lengths[i++] = 0;
    }
  }
  for (; i < symbols; ++i)
    lengths[i] = 0;
  return table.Build(lengths, symbols);
}

bool ReadCTable(BlockDecoder& d) {
  LhBitReader& in = d.bits;
  unsigned n = in.Get(kCBits);
  if (n == 0) {
    unsigned only = in.Get(kCBits);
    if (only >= kNc)
      return false;
    d.c_table.BuildSingle(only);
    return true;
  }
  if (n > kNc)
    return false;
  unsigned i = 0;
  while (i < n) {
    in.Refill();
    int t = d.t_table.Decode(in);
    if (t < 0)
      return false;
    unsigned zeros = 0;
    if (t == 0) {
      zeros = 1;
    } else if (t == 1) {
      zeros = 3 + in.Get(4);
    } else if (t == 2) {
      zeros = 20 + in.Get(9);
    } else {
      d.lengths[i++] = static_cast<uint8_t>(t - 2);
      continue;
    }
    if (zeros > n - i)
      return false;
    for (unsigned k = 0; k < zeros; ++k)
      d.lengths[i++] = 0;
  }
  for (; i < kNc; ++i)
    d.lengths[i] = 0;
  return d.c_table.Build(d.lengths, kNc);
}

// Reads a block header; returns its symbol count, 0 for broken tables.
unsigned ReadBlockHeader(BlockDecoder& d, unsigned np, unsigned pbit) {
  unsigned count = d.bits.Get(16);
  if (count == 0)
    return 0;
  uint8_t small[kNt];
  if (!ReadSmallTable(d.bits, d.t_table, kNt, kTBits, true, small))
    return 0;
  if (!ReadCTable(d))
    return 0;
  if (!ReadSmallTable(d.bits, d.p_table, np, pbit, false, small))
    return 0;
  return count;
}

DecodeStatus DecodeBlocks(ByteSource& source, unsigned np, unsigned pbit, uint64_t original_size,
                          ByteSink& out) {
  std::unique_ptr<BlockDecoder> d(new (std::nothrow) BlockDecoder(source));
  if (!d)
    return DecodeStatus::kNoMemory;
  // Distances reach 2^(np-1) bytes back (for -lh4- too, whose position code is -lh5-'s).
  LhWindow window(size_t{1} << (np - 1), original_size);
  if (!window.Allocate())
    return DecodeStatus::kNoMemory;
  LhBitReader& in = d->bits;
  uint8_t* buffer = window.data();
  size_t pos = window.pos();
  size_t limit = window.limit();
  unsigned block_left = 0;
  for (;;) {
    if (pos >= limit) {
      window.set_pos(pos);
      if (!window.Flush(out))
        return DecodeStatus::kWriteFailed;
      if (window.done())
        return DecodeStatus::kOk;
      if (in.failed())
        return DecodeStatus::kReadFailed;
      if (in.overrun())
        return DecodeStatus::kBrokenData;
      pos = window.pos();
      limit = window.limit();
    }
    if (block_left == 0) {
      block_left = ReadBlockHeader(*d, np, pbit);
      if (block_left == 0)
        return in.failed() ? DecodeStatus::kReadFailed : DecodeStatus::kBrokenData;
    }
    // The hot loop: one refill covers a C code, a P code and the position's extra bits.
    while (block_left > 0 && pos < limit) {
      block_left -= 1;
      in.Refill();
      int c = d->c_table.Decode(in);
      if (c < 256) {
        if (c < 0)
          return DecodeStatus::kBrokenData;
        buffer[pos++] = static_cast<uint8_t>(c);
        continue;
      }
      int j = d->p_table.Decode(in);
      if (j < 0)
        return DecodeStatus::kBrokenData;
      size_t distance = static_cast<size_t>(j);
      if (j > 1) {
        unsigned extra = static_cast<unsigned>(j - 1);
        distance = (size_t{1} << extra) + in.Peek(extra);
        in.Skip(extra);
      }
      unsigned length = static_cast<unsigned>(c) - 253;
      CopyMatch(buffer + pos, distance + 1, length);
      pos += length;
    }
    if (in.overrun())
      return DecodeStatus::kBrokenData;
  }
}

}  // namespace

DecodeStatus DecodeLh(Method method, ByteSource& in, uint64_t original_size, ByteSink& out) {
  if (original_size == 0)
    return DecodeStatus::kOk;
  switch (method) {
    case Method::kLh1:
      return DecodeLh1(in, original_size, out);
    case Method::kLh4:
    case Method::kLh5:
      return DecodeBlocks(in, 14, 4, original_size, out);
    case Method::kLh6:
      return DecodeBlocks(in, 16, 5, original_size, out);
    case Method::kLh7:
      return DecodeBlocks(in, 17, 5, original_size, out);
    default:
      return DecodeStatus::kBrokenData;
  }
}

}  // namespace lzh
