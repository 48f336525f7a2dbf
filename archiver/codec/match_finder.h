#pragma once
// Hash-chain match finder over the encoder's window buffer: chains of 4-byte hashes, plus the
// latest position of each 3-byte hash for the short matches. Positions are indices into the
// caller's buffer; the caller slides the buffer by multiples of the window and calls Rebase.
// Every candidate is verified byte by byte, so a stale chain entry costs time, never output.

#include <cstdint>
#include <memory>

namespace lzh {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;

struct LzMatch {
  uint16_t length;
  uint16_t offset;  // distance - 1
};

class MatchFinder {
 public:
  // window is a power of two; returns false when memory is short.
  bool Init(unsigned window, int hash_bits, int max_chain, int nice_length);

  // Bytes that must be readable at a position before it is searched or inserted.
  static constexpr uint32_t kHashBytes = 4;

  // Adds pos to the chains.
  void Insert(const uint8_t* buf, uint32_t pos) {
    const uint8_t* p = buf + pos;
    uint32_t h = Hash4(p);
    prev_[pos & window_mask_] = head_[h];
    head_[h] = pos;
    head3_[Hash3(p)] = pos;
  }

  // Matches at pos of at most max_len bytes, nearest first, each longer than all nearer ones;
  // then inserts pos. Returns the count (<= max_out); when more are found the shortest go.
  int FindAll(const uint8_t* buf, uint32_t pos, int max_len, LzMatch* out, int max_out);

  // The longest match at pos (the nearest among equals), then inserts pos; 0 when none.
  int FindLongest(const uint8_t* buf, uint32_t pos, int max_len, uint16_t* offset);

  // Forgets every position: the start of a new chunk.
  void Clear();

 private:
  static constexpr int kHash3Bits = 14;

  uint32_t Hash4(const uint8_t* p) const {
    uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return (v * 2654435761u) >> hash_shift_;
  }
  static uint32_t Hash3(const uint8_t* p) {
    uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 2246822519u) >> (32 - kHash3Bits);
  }
  // Searches and inserts: the shared part of FindAll and FindLongest.
  template <typename OnMatch>
  void Search(const uint8_t* buf, uint32_t pos, int max_len, OnMatch&& on_match);

  std::unique_ptr<uint32_t[]> head_;
  std::unique_ptr<uint32_t[]> prev_;
  std::unique_ptr<uint32_t[]> head3_;
  uint32_t hash_size_ = 0;
  int hash_shift_ = 32;
  uint32_t window_ = 0;
  uint32_t window_mask_ = 0;
  int max_chain_ = 0;
  int nice_length_ = kMaxMatch;
};

}  // namespace lzh
