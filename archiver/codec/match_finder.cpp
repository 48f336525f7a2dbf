#include "archiver/codec/match_finder.h"

#include <bit>
#include <cstring>
#include <new>

namespace lzh {
namespace {

// Once a match this long is found, a quarter of the chain budget is left for longer ones.
constexpr int kGoodLength = 32;

// Length of the common prefix of a and b, at most limit.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    uint64_t diff = x ^ y;
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return n + (__builtin_ctzll(diff) >> 3);
      } else {
        return n + (__builtin_clzll(diff) >> 3);
      }
    }
    n += 8;
  }
  while (n < limit && a[n] == b[n])
    ++n;
  return n;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

bool MatchFinder::Init(unsigned window, int hash_bits, int max_chain, int nice_length) {
  hash_size_ = 1u << hash_bits;
  hash_shift_ = 32 - hash_bits;
  window_ = window;
  window_mask_ = window - 1;
  max_chain_ = max_chain;
  nice_length_ = nice_length;
  head_.reset(new (std::nothrow) uint32_t[hash_size_]);
  prev_.reset(new (std::nothrow) uint32_t[window]);
  head3_.reset(new (std::nothrow) uint32_t[1u << kHash3Bits]);
  if (!head_ || !prev_ || !head3_)
    return false;
  Clear();
  return true;
}

template <typename OnMatch>
void MatchFinder::Search(const uint8_t* buf, uint32_t pos, int max_len, OnMatch&& on_match) {
  const uint8_t* cur = buf + pos;
  uint32_t h = Hash4(cur);
  uint32_t h3 = Hash3(cur);
  uint32_t cand = head_[h];
  uint32_t cand3 = head3_[h3];
  prev_[pos & window_mask_] = cand;
  head_[h] = pos;
  head3_[h3] = pos;
  if (max_len < kMinMatch)
    return;

  uint32_t limit = pos > window_ ? pos - window_ : 0;
  int best = kMinMatch - 1;
  // The latest position with the same three bytes: the nearest 3-byte match, which the 4-byte
  // chains would miss.
  if (cand3 < pos && cand3 >= limit && cand3 != cand) {
    const uint8_t* c = buf + cand3;
    if (c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
      best = CommonLength(c, cur, max_len);
      on_match(best, pos - cand3 - 1);
      if (best >= nice_length_ || best >= max_len)
        return;
    }
  }
  uint32_t head4 = max_len >= 4 ? Load32(cur) : 0;
  int chain = max_chain_;
  while (chain-- > 0 && cand < pos && cand >= limit) {
    const uint8_t* c = buf + cand;
    if (c[best] == cur[best] && (max_len < 4 || Load32(c) == head4)) {
      int len = CommonLength(c, cur, max_len);
      if (len > best) {
        best = len;
        on_match(len, pos - cand - 1);
        if (len >= nice_length_ || len >= max_len)
          return;
        if (len >= kGoodLength && chain > max_chain_ / 4)
          chain = max_chain_ / 4;
      }
    }
    uint32_t next = prev_[cand & window_mask_];
    if (next >= cand)
      break;
    cand = next;
  }
}

int MatchFinder::FindAll(const uint8_t* buf, uint32_t pos, int max_len, LzMatch* out, int max_out) {
  int count = 0;
  Search(buf, pos, max_len, [&](int len, uint32_t offset) {
    LzMatch m{static_cast<uint16_t>(len), static_cast<uint16_t>(offset)};
    if (count < max_out) {
      out[count++] = m;
    } else if (max_out > 0) {
      // Full: the shortest (nearest) match makes room for the longer one.
      for (int k = 1; k < max_out; ++k)
        out[k - 1] = out[k];
      out[max_out - 1] = m;
    }
  });
  return count;
}

int MatchFinder::FindLongest(const uint8_t* buf, uint32_t pos, int max_len, uint16_t* offset) {
  int best = 0;
  Search(buf, pos, max_len, [&](int len, uint32_t off) {
    best = len;
    *offset = static_cast<uint16_t>(off);
  });
  return best;
}

void MatchFinder::Clear() {
  std::memset(head_.get(), 0, hash_size_ * sizeof(uint32_t));
  std::memset(prev_.get(), 0, window_ * sizeof(uint32_t));
  std::memset(head3_.get(), 0, (size_t{1} << kHash3Bits) * sizeof(uint32_t));
}

}  // namespace lzh
