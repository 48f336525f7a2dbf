#pragma once
// MSB-first bit reader over one member's compressed data. The bits sit left-aligned in a 64-bit
// buffer that one refill tops up to at least 56 bits, enough for a literal/length code, a
// position code and its extra bits. Bytes past the end of the data read as zero.

#include <cstdint>
#include <cstring>

#include "archiver/codec/byte_stream.h"

namespace lzh {

class LhBitReader {
 public:
  // Zero bytes tolerated past the end of the data before the stream counts as broken: a decoder
  // that keeps reading that far is decoding garbage.
  static constexpr unsigned kMaxOverrun = 1024;

  explicit LhBitReader(ByteSource& in) : in_(in) {}

  // Makes at least 56 bits available.
  inline void Refill() {
    if (end_ - next_ >= 8) {
      uint64_t v;
      std::memcpy(&v, next_, 8);
      bits_ |= ToBigEndian(v) >> count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    RefillSlow();
  }

  // The next n bits (n <= 32, at least n available) without consuming them.
  inline uint32_t Peek(unsigned n) const {
    return n == 0 ? 0 : static_cast<uint32_t>(bits_ >> (64 - n));
  }
  inline void Skip(unsigned n) {
    bits_ <<= n;
    count_ -= n;
  }
  // Reads n bits (n <= 32); refills as needed.
  inline uint32_t Get(unsigned n) {
    if (count_ < n)
      Refill();
    uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  // The top 64 bits, for code-length prefixes of ones.
  inline uint64_t Window() const { return bits_; }

  // True once the data has ended long ago (kMaxOverrun zero bytes) or the source failed.
  bool overrun() const { return padding_ > kMaxOverrun; }
  bool failed() const { return in_.failed(); }

 private:
  static inline uint64_t ToBigEndian(uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
  }

  void RefillSlow() {
    while (count_ < 56) {
      if (next_ == end_ && !FillBuffer()) {
        // Past the end: zeros, which the buffer already holds below count_.
        padding_ += 1;
        count_ += 8;
        continue;
      }
      if (end_ - next_ >= 8) {
        Refill();
        return;
      }
      bits_ |= static_cast<uint64_t>(*next_++) << (56 - count_);
      count_ += 8;
    }
  }

  // Moves nothing (the buffer is empty when called) and reads the next chunk.
  bool FillBuffer() {
    if (at_end_)
      return false;
    size_t n = in_.Read(buffer_, sizeof buffer_);
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    next_ = buffer_;
    end_ = buffer_ + n;
    return true;
  }

  ByteSource& in_;
  uint8_t buffer_[1 << 16];
  const uint8_t* next_ = buffer_;
  const uint8_t* end_ = buffer_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  unsigned padding_ = 0;
  bool at_end_ = false;
};

}  // namespace lzh
