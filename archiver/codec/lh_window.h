#pragma once
// The output side of the LZ decoders: a history window followed by a chunk of fresh output in one
// linear buffer, so a match never wraps. When the chunk is full it goes to the sink and the last
// window's worth of bytes moves to the front.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "archiver/codec/byte_stream.h"

namespace lzh {

class LhWindow {
 public:
  static constexpr size_t kChunk = 256 * 1024;
  static constexpr size_t kSlack = 256 + 16;  // room for a match that crosses the chunk end

  // history is the longest distance a match may reach back.
  LhWindow(size_t history, uint64_t original_size) : history_(history), left_(original_size) {}

  bool Allocate() {
    buffer_.reset(new (std::nothrow) uint8_t[history_ + kChunk + kSlack]);
    if (!buffer_)
      return false;
    // The history starts as spaces, so references before the first byte yield spaces.
    std::memset(buffer_.get(), 0x20, history_);
    pos_ = history_;
    SetLimit();
    return true;
  }

  uint8_t* data() { return buffer_.get(); }
  size_t pos() const { return pos_; }
  size_t limit() const { return limit_; }
  void set_pos(size_t p) { pos_ = p; }
  bool done() const { return left_ == 0; }

  // Hands what was produced to the sink (never more than the member's size) and makes room.
  bool Flush(ByteSink& out) {
    uint64_t produced = pos_ - history_;
    size_t n = static_cast<size_t>(std::min<uint64_t>(produced, left_));
    if (n > 0 && !out.Write(buffer_.get() + history_, n))
      return false;
    left_ -= n;
    if (left_ == 0)
      return true;
    std::memmove(buffer_.get(), buffer_.get() + pos_ - history_, history_);
    pos_ = history_;
    SetLimit();
    return true;
  }

 private:
  void SetLimit() { limit_ = history_ + static_cast<size_t>(std::min<uint64_t>(kChunk, left_)); }

  size_t history_;
  uint64_t left_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t pos_ = 0;
  size_t limit_ = 0;
};

// Copies a match of length bytes from distance back (distance >= 1, overlap allowed: a byte
// written may be read again later in the same match). May write up to 8 bytes past the end.
inline void CopyMatch(uint8_t* out, size_t distance, unsigned length) {
  const uint8_t* from = out - distance;
  if (distance >= 8) {
    for (unsigned i = 0; i < length; i += 8)
      std::memcpy(out + i, from + i, 8);
  } else if (distance == 1) {
    std::memset(out, from[0], length);
  } else {
    for (unsigned i = 0; i < length; ++i)
      out[i] = from[i];
  }
}

}  // namespace lzh
