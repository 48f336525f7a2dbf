#pragma once
// -lh1- (adaptive Huffman) decoding, reached through DecodeLh.

#include <cstdint>

#include "archiver/codec/byte_stream.h"
#include "archiver/codec/lh_codec.h"

namespace lzh {

DecodeStatus DecodeLh1(ByteSource& in, uint64_t original_size, ByteSink& out);

}  // namespace lzh
