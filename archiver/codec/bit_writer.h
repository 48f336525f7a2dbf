#pragma once
// MSB-first bit output for the encoder. Whole bytes collect in a buffer that the encoder hands
// to its sink after each block; the bits of an unfinished byte stay until the next block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lzh {

class BitWriter {
 public:
  // A point in the output to come back to, for a block written again with other tables.
  struct Mark {
    size_t size;
    uint64_t acc;
    int count;
  };

  // Appends the low `bits` bits of value (bits <= 32), most significant first.
  void Put(uint32_t value, int bits) {
    acc_ = (acc_ << bits) | (value & ((uint64_t{1} << bits) - 1));
    count_ += bits;
    if (count_ >= 32) {
      count_ -= 32;
      uint32_t word = static_cast<uint32_t>(acc_ >> count_);
      uint8_t* p = Room(4);
      p[0] = static_cast<uint8_t>(word >> 24);
      p[1] = static_cast<uint8_t>(word >> 16);
      p[2] = static_cast<uint8_t>(word >> 8);
      p[3] = static_cast<uint8_t>(word);
      size_ += 4;
    }
  }

  // Moves every complete byte to the buffer; fewer than 8 bits stay pending.
  void FlushWholeBytes() {
    while (count_ >= 8) {
      count_ -= 8;
      *Room(1) = static_cast<uint8_t>(acc_ >> count_);
      ++size_;
    }
  }

  // Pads the last byte with zero bits: the end of the stream.
  void PadToByte() {
    FlushWholeBytes();
    if (count_ > 0)
      Put(0, 8 - count_);
    FlushWholeBytes();
  }

  // Appends everything other holds (after its FlushWholeBytes): the bit strings of two chunks
  // joined without a gap.
  void Append(const BitWriter& other) {
    FlushWholeBytes();
    const uint8_t* in = other.buf_.data();
    size_t n = other.size_;
    uint8_t* at = Room(n);
    if (count_ == 0) {
      if (n > 0)
        std::memcpy(at, in, n);
    } else {
      // count_ bits (1..7) are pending: each new byte completes one output byte.
      int keep = count_;
      uint32_t carry = static_cast<uint32_t>(acc_) & ((1u << keep) - 1);
      for (size_t i = 0; i < n; ++i) {
        at[i] = static_cast<uint8_t>((carry << (8 - keep)) | (in[i] >> keep));
        carry = in[i] & ((1u << keep) - 1);
      }
      acc_ = carry;
    }
    size_ += n;
    if (other.count_ > 0)
      Put(static_cast<uint32_t>(other.acc_), other.count_);
    FlushWholeBytes();
  }

  Mark GetMark() const { return {size_, acc_, count_}; }
  void Rewind(const Mark& m) {
    size_ = m.size;
    acc_ = m.acc;
    count_ = m.count;
  }

  // Forgets everything: a fresh stream.
  void Clear() {
    acc_ = 0;
    count_ = 0;
    size_ = 0;
  }

  // Bits written so far modulo 8.
  int bit_phase() const { return count_ & 7; }

  // The whole bytes so far, and forgetting them once they are handed on.
  const uint8_t* data() const { return buf_.data(); }
  size_t size() const { return size_; }
  void DropBytes() { size_ = 0; }

 private:
  // Room for n more bytes at the end of the buffer.
  uint8_t* Room(size_t n) {
    if (buf_.size() - size_ < n)
      buf_.resize(std::max(buf_.size() * 2, size_ + n + 4096));
    return buf_.data() + size_;
  }

  uint64_t acc_ = 0;
  int count_ = 0;
  size_t size_ = 0;           // bytes of buf_ in use
  std::vector<uint8_t> buf_;  // its size is the capacity
};

}  // namespace lzh
