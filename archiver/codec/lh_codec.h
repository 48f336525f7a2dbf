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
// then call Finish once; compressed bytes reach the sink as blocks complete. The stream it makes
// is exact: no byte after the last bit, as libarchive requires.
class LhEncoder {
 public:
  explicit LhEncoder(Method method);
  ~LhEncoder();
  LhEncoder(const LhEncoder&) = delete;
  LhEncoder& operator=(const LhEncoder&) = delete;

  bool Write(const uint8_t* data, size_t size, ByteSink& out);
  bool Finish(ByteSink& out);
  // Compressed bytes handed to the sink so far.
  uint64_t compressed_size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lzh
