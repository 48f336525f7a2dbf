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

  // Appends everything other holds (after its FlushWholeBytes): the bit strings of two chunks
  // joined without a gap.
  void Append(const BitWriter& other) {
    FlushWholeBytes();
    const std::vector<uint8_t>& in = other.bytes_;
    if (count_ == 0) {
      bytes_.insert(bytes_.end(), in.begin(), in.end());
    } else {
      // count_ bits (1..7) are pending: each new byte completes one output byte.
      int keep = count_;
      uint32_t carry = static_cast<uint32_t>(acc_) & ((1u << keep) - 1);
      size_t at = bytes_.size();
      bytes_.resize(at + in.size());
      for (uint8_t byte : in) {
        bytes_[at++] = static_cast<uint8_t>((carry << (8 - keep)) | (byte >> keep));
        carry = byte & ((1u << keep) - 1);
      }
      acc_ = carry;
    }
    if (other.count_ > 0)
      Put(static_cast<uint32_t>(other.acc_), other.count_);
    FlushWholeBytes();
  }

  // Forgets everything: a fresh stream.
  void Clear() {
    acc_ = 0;
    count_ = 0;
    bytes_.clear();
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
