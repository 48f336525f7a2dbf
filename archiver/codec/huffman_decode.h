#pragma once
// Canonical Huffman decoding tables for the -lh4- .. -lh7- block codes: a primary table indexed
// by the next kPrimaryBits bits answers every short code at once; the rare longer codes (up to
// 16 bits) are resolved by a canonical search over the code lengths.

#include <cstdint>

#include "archiver/codec/bit_reader.h"

namespace lzh {

class HuffmanDecodeTable {
 public:
  static constexpr unsigned kMaxSymbols = 510;
  static constexpr unsigned kMaxLength = 16;

  // primary_bits is 1..12.
  explicit HuffmanDecodeTable(unsigned primary_bits) : primary_bits_(primary_bits) {}

  // Builds the code from lengths[0..count). Returns false when the lengths do not form a
  // complete prefix code. All lengths 0 is accepted as an empty table that fails on use.
  bool Build(const uint8_t* lengths, unsigned count);

  // A table whose every decode returns symbol without consuming bits (the n = 0 form).
  void BuildSingle(unsigned symbol);

  // Decodes one symbol; the reader must hold at least 16 bits. Returns -1 for an empty table.
  inline int Decode(LhBitReader& in) const {
    unsigned e = primary_[in.Peek(primary_bits_)];
    unsigned length = e & 15;
    if (length <= 12) {
      in.Skip(length);
      return static_cast<int>(e >> 4);
    }
    return DecodeLong(in);
  }

 private:
  static constexpr unsigned kLongMark = 15;   // the code is longer than the primary table
  static constexpr unsigned kEmptyMark = 14;  // no code at all

  int DecodeLong(LhBitReader& in) const;

  unsigned primary_bits_;
  uint16_t primary_[1u << 12];
  // Canonical layout for the long codes: per length, the first code and the index of its
  // first symbol in sorted_.
  uint32_t first_code_[kMaxLength + 2] = {};
  uint16_t first_index_[kMaxLength + 2] = {};
  uint16_t count_[kMaxLength + 1] = {};
  uint16_t sorted_[kMaxSymbols] = {};
};

}  // namespace lzh
