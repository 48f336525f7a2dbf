/*
 * Turns code lengths into a lookup table indexed by the next primary_bits_ bits, plus per-length
 * symbol ranges for codes too long for it. Build or BuildSingle must run before any decoding,
 * since the constructor leaves primary_ unset. Decode resolves short codes inline and comes to
 * DecodeLong only for marked entries.
 */
#include "archiver/codec/huffman_decode.h"

namespace lzh {

bool HuffmanDecodeTable::Build(const uint8_t* lengths, unsigned count) {
  if (count > kMaxSymbols)
    return false;
  for (unsigned l = 0; l <= kMaxLength; ++l)
    count_[l] = 0;
  for (unsigned s = 0; s < count; ++s) {
    if (lengths[s] > kMaxLength)
      return false;
    count_[lengths[s]] += 1;
  }
  count_[0] = 0;
  uint32_t kraft = 0;
  for (unsigned l = 1; l <= kMaxLength; ++l)
    kraft += static_cast<uint32_t>(count_[l]) << (16 - l);
  const unsigned size = 1u << primary_bits_;
  if (kraft == 0) {
    for (unsigned i = 0; i < size; ++i)
      primary_[i] = kEmptyMark;
    return true;
  }
  // A sum of exactly 65536, as lengths 1, 2, 2 give (32768 + 16384 + 16384), means the codes cover
  // every bit pattern, so the loops below overwrite all of primary_ and no stale entry survives.
  if (kraft != (1u << 16))
    return false;

  uint32_t code = 0;
  unsigned index = 0;
  uint32_t next_code[kMaxLength + 1];
  uint16_t next_index[kMaxLength + 1];
  for (unsigned l = 1; l <= kMaxLength; ++l) {
    code <<= 1;
    first_code_[l] = code;
    first_index_[l] = static_cast<uint16_t>(index);
    next_code[l] = code;
    next_index[l] = static_cast<uint16_t>(index);
    code += count_[l];
    index += count_[l];
  }
  for (unsigned s = 0; s < count; ++s) {
    unsigned l = lengths[s];
    if (l == 0)
      continue;
    uint32_t c = next_code[l]++;
    sorted_[next_index[l]++] = static_cast<uint16_t>(s);
    if (l <= primary_bits_) {
      unsigned shift = primary_bits_ - l;
      uint16_t entry = static_cast<uint16_t>(s << 4 | l);
      // A code owns every index that starts with it: with 8 primary bits, the 3-bit code 5 fills
      // 160 to 191.
      for (uint32_t i = c << shift, e = (c + 1) << shift; i < e; ++i)
        primary_[i] = entry;
    } else {
      primary_[c >> (l - primary_bits_)] = kLongMark;
    }
  }
  return true;
}

void HuffmanDecodeTable::BuildSingle(unsigned symbol) {
  const unsigned size = 1u << primary_bits_;
  uint16_t entry = static_cast<uint16_t>(symbol << 4);
  for (unsigned i = 0; i < size; ++i)
    primary_[i] = entry;
}

int HuffmanDecodeTable::DecodeLong(LhBitReader& in) const {
  if ((primary_[in.Peek(primary_bits_)] & 15) == kEmptyMark)
    return -1;
  uint32_t bits = in.Peek(16);
  for (unsigned l = primary_bits_ + 1; l <= kMaxLength; ++l) {
    uint32_t c = bits >> (16 - l);
    uint32_t offset = c - first_code_[l];
    if (c >= first_code_[l] && offset < count_[l]) {
      // Decode consumed nothing before calling here, so the whole length is skipped, primary bits
      // included.
      in.Skip(l);
      return sorted_[first_index_[l] + offset];
    }
  }
  return -1;  // unreachable for a complete code
}

}  // namespace lzh
