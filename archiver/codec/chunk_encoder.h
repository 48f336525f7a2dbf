#pragma once
// Encodes one chunk of an -lh5-/-lh6-/-lh7- stream on its own. The chunk's parse starts afresh,
// with only the window of input before it inserted into the match finder, so its bits depend on
// nothing but those bytes and its own: chunks can be encoded on any thread, in any order, and
// their bit strings concatenated into one stream.

#include <cstdint>
#include <memory>

#include "archiver/codec/bit_writer.h"
#include "archiver/codec/method.h"

namespace lzh {

// Input bytes of each chunk but the last; a multiple of the parse segment.
constexpr uint32_t kChunkSize = 1u << 20;

class ChunkEncoder {
 public:
  ChunkEncoder();
  ~ChunkEncoder();
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  // False for other methods or when memory is short.
  bool Init(Method method);

  // Encodes buf[prefix, end) into out as complete blocks; buf[0, prefix) is the input before
  // the chunk (at most a window), which matches may reach into. For the stream's last chunk
  // the final block is held back for WriteFinalBlock.
  void Encode(const uint8_t* buf, uint32_t prefix, uint32_t end, bool last, BitWriter& out);

  // Writes the block held back by the last chunk, so that the stream does not end exactly on a
  // byte boundary where a table can be lengthened to avoid it. Nothing for an empty stream.
  void WriteFinalBlock(BitWriter& out);

  // Drops a block that a stream which stopped half way left behind, keeping the memory.
  void DropBlock();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lzh
