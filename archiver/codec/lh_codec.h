#pragma once
// The LZ + Huffman codecs of -lh1-, -lh4-, -lh5-, -lh6- and -lh7-. Both directions stream: memory
// stays fixed (a window and the tables of one block) whatever the size of the data.

#include <cstdint>
#include <memory>

#include "archiver/codec/byte_stream.h"
#include "archiver/codec/method.h"

namespace lzh {

enum class DecodeStatus {
  kOk,
  kBrokenData,   // impossible code tables or symbols: the Huffman data is broken
  kWriteFailed,  // the sink refused the output
  kReadFailed,   // the source reported a read error
  kNoMemory,     // the window or the tables could not be allocated
};

// Decodes one member's compressed stream (read from `in`, which ends where the member's data
// ends; bits past its end read as zero) into exactly original_size bytes written to `out`.
// method is kLh1, kLh4, kLh5, kLh6 or kLh7.
DecodeStatus DecodeLh(Method method, ByteSource& in, uint64_t original_size, ByteSink& out);

// Streaming encoder for -lh5-, -lh6- and -lh7-. Feed the data with Write in pieces of any size,
// then call Finish once; compressed bytes reach the sink as chunks of the input complete. The
// stream it makes is exact: no byte after the last bit, as libarchive requires. Inputs of more
// than one chunk (1 MiB) are encoded on a few threads of the encoder's own, with the same bytes
// as on one; max_threads limits them (0: the encoder's choice, 1: the calling thread only).
class LhEncoder {
 public:
  explicit LhEncoder(Method method, int max_threads = 0);
  ~LhEncoder();
  LhEncoder(const LhEncoder&) = delete;
  LhEncoder& operator=(const LhEncoder&) = delete;

  bool Write(const uint8_t* data, size_t size, ByteSink& out);
  bool Finish(ByteSink& out);
  // Compressed bytes handed to the sink so far.
  uint64_t compressed_size() const;
  // Makes the encoder ready for a new stream of the same method, keeping its tables and a chunk
  // of memory: one encoder can serve many members without allocating them for each. The stream
  // it makes next is the one a new encoder would make.
  void Reset();

  struct State;  // lh_encode.cpp

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lzh
