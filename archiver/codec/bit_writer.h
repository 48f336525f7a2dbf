#pragma once
// MSB-first bit output for the encoder. Whole bytes collect in a buffer that the encoder hands
// to its sink after each block; the bits of an unfinished byte stay until the next block.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzh {

class BitWriter {
 public:
  // Appends the low `bits` bits of value (bits <= 32), most significant first.
  void Put(uint32_t value, int bits) {
    acc_ = (acc_ << bits) | (value & ((uint64_t{1} << bits) - 1));
    count_ += bits;
    if (count_ >= 32) {
      count_ -= 32;
      uint32_t word = static_cast<uint32_t>(acc_ >> count_);
      bytes_.push_back(static_cast<uint8_t>(word >> 24));
      bytes_.push_back(static_cast<uint8_t>(word >> 16));
      bytes_.push_back(static_cast<uint8_t>(word >> 8));
      bytes_.push_back(static_cast<uint8_t>(word));
    }
  }

  // Moves every complete byte to the buffer; fewer than 8 bits stay pending.
  void FlushWholeBytes() {
    while (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(acc_ >> count_));
    }
  }

  // Pads the last byte with zero bits: the end of the stream.
  void PadToByte() {
    FlushWholeBytes();
    if (count_ > 0)
      Put(0, 8 - count_);
    FlushWholeBytes();
  }

  // Bits written so far modulo 8.
  int bit_phase() const { return count_ & 7; }

  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  uint64_t acc_ = 0;
  int count_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace lzh
