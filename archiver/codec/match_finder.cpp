#include "archiver/codec/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace lzh {
namespace {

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

// Once a chain search has found a match this long, a quarter of its budget is left for longer.
constexpr int kGoodLength = 32;

}  // namespace

bool MatchFinder::Init(unsigned window, int hash_bits, int depth, int nice_length, bool tree) {
  tree_ = tree;
  hash_size_ = 1u << hash_bits;
  hash_shift_ = 32 - hash_bits;
  window_ = window;
  window_mask_ = window - 1;
  depth_ = depth;
  nice_length_ = nice_length;
  head_.reset(new (std::nothrow) uint32_t[hash_size_]);
  nodes_.reset(new (std::nothrow) uint32_t[size_t{2} * window]);
  head3_.reset(new (std::nothrow) uint32_t[1u << kHash3Bits]);
  return head_ && nodes_ && head3_;  // Encode clears them before each chunk
}

template <typename OnMatch>
void MatchFinder::ChainSearch(const uint8_t* buf, uint32_t pos, int max_len, OnMatch&& on_match) {
  const uint8_t* cur = buf + pos;
  uint32_t h = Hash4(cur);
  uint32_t h3 = Hash3(cur);
  uint32_t cand = head_[h];
  uint32_t cand3 = head3_[h3];
  nodes_[pos & window_mask_] = cand;
  head_[h] = pos;
  head3_[h3] = pos;
  if (max_len < kMinMatch)
    return;
  int best = kMinMatch - 1;
  // The latest position with the same three bytes: the nearest 3-byte match, which the
  // 4-byte chains would miss.
  if (cand3 < pos && pos - cand3 < window_ && cand3 != cand) {
    const uint8_t* c = buf + cand3;
    if (c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
      best = CommonLength(c, cur, max_len);
      on_match(best, pos - cand3 - 1);
      if (best >= nice_length_ || best >= max_len)
        return;
    }
  }
  uint32_t head4 = max_len >= 4 ? Load32(cur) : 0;
  int chain = depth_;
  while (chain-- > 0 && cand < pos && pos - cand < window_) {
    const uint8_t* c = buf + cand;
    if (c[best] == cur[best] && (max_len < 4 || Load32(c) == head4)) {
      int len = CommonLength(c, cur, max_len);
      if (len > best) {
        best = len;
        on_match(len, pos - cand - 1);
        if (len >= nice_length_ || len >= max_len)
          return;
        if (len >= kGoodLength && chain > depth_ / 4)
          chain = depth_ / 4;
      }
    }
    uint32_t next = nodes_[cand & window_mask_];
    if (next >= cand)
      break;
    cand = next;
  }
}

template <bool kReport, typename OnMatch>
void MatchFinder::Walk(const uint8_t* buf, uint32_t pos, int max_len, int tree_len,
                       OnMatch&& on_match) {
  // Locals: the stores into the tree may alias any uint32_t member, which would otherwise be
  // loaded again after each one.
  uint32_t* const head = head_.get();
  uint32_t* const nodes = nodes_.get();
  const uint32_t window = window_;
  const uint32_t mask = window_mask_;
  const uint8_t* cur = buf + pos;
  uint32_t h = Hash4(cur);
  uint32_t cand = head[h];
  head[h] = pos;
  if (tree_len >= 6) {
    // The next position's root and the first node its walk visits: the caller goes through
    // the positions in order, and these loads would stall it.
    __builtin_prefetch(&head[Hash4(cur + 2)]);
    uint32_t next = head[Hash4(cur + 1)];
    if (next < pos) {
      __builtin_prefetch(&nodes[2 * (next & mask)]);
      __builtin_prefetch(buf + next);
    }
  }
  int best = kMinMatch - 1;
  if constexpr (kReport) {
    // The latest position with the same three bytes: the nearest 3-byte match, which the
    // 4-byte trees would miss.
    uint32_t h3 = Hash3(cur);
    uint32_t cand3 = head3_[h3];
    head3_[h3] = pos;
    if (cand3 < pos && pos - cand3 < window && cand3 != cand && max_len >= kMinMatch) {
      const uint8_t* c = buf + cand3;
      if (c[0] == cur[0] && c[1] == cur[1] && c[2] == cur[2]) {
        best = CommonLength(c, cur, max_len);
        on_match(best, pos - cand3 - 1);
      }
    }
  } else {
    head3_[Hash3(cur)] = pos;
  }

  // A candidate's slot is reused one window later, so the reach stops one byte short of it.
  const int limit = std::min(tree_len, nice_length_);
  const int max_depth = depth_;
  uint32_t* smaller = &nodes[2 * (pos & mask)];
  uint32_t* greater = smaller + 1;
  // Every node left to visit lies between the last smaller and the last greater one, so it
  // shares at least the shorter of their common lengths with cur.
  int len_smaller = 0;
  int len_greater = 0;
  for (int depth = max_depth;; --depth) {
    if (cand >= pos || pos - cand >= window || depth == 0) {
      *smaller = kNone;
      *greater = kNone;
      return;
    }
    const uint8_t* c = buf + cand;
    const int known = std::min(len_smaller, len_greater);
    int len = known + CommonLength(c + known, cur + known, limit - known);
    if constexpr (kReport) {
      if (len > best && best < max_len) {
        // The bytes skipped above are checked before the match counts: the skip is exact only
        // in a perfect tree.
        int real = CommonLength(c, cur, known) == known ? std::min(len, max_len)
                                                        : CommonLength(c, cur, max_len);
        if (real > best) {
          best = real;
          on_match(real, pos - cand - 1);
        }
      }
    }
    uint32_t* pair = &nodes[2 * (cand & mask)];
    if (len >= limit) {
      // Equal as far as the tree looks: pos takes the candidate's place.
      *smaller = pair[0];
      *greater = pair[1];
      return;
    }
    if (c[len] < cur[len]) {
      *smaller = cand;
      smaller = pair + 1;
      len_smaller = len;
      cand = pair[1];
    } else {
      *greater = cand;
      greater = pair;
      len_greater = len;
      cand = pair[0];
    }
  }
}

int MatchFinder::FindAll(const uint8_t* buf, uint32_t pos, int max_len, int tree_len, LzMatch* out,
                         int max_out) {
  int count = 0;
  auto on_match = [&](int len, uint32_t offset) {
    LzMatch m{static_cast<uint16_t>(len), static_cast<uint16_t>(offset)};
    if (count < max_out) {
      out[count++] = m;
    } else if (max_out > 0) {
      // Full: the shortest (nearest) match makes room for the longer one.
      for (int k = 1; k < max_out; ++k)
        out[k - 1] = out[k];
      out[max_out - 1] = m;
    }
  };
  if (tree_) {
    Walk<true>(buf, pos, max_len, tree_len, on_match);
  } else {
    ChainSearch(buf, pos, max_len, on_match);
  }
  return count;
}

void MatchFinder::Insert(const uint8_t* buf, uint32_t pos, int tree_len) {
  if (!tree_) {
    const uint8_t* cur = buf + pos;
    uint32_t h = Hash4(cur);
    nodes_[pos & window_mask_] = head_[h];
    head_[h] = pos;
    head3_[Hash3(cur)] = pos;
    return;
  }
  Walk<false>(buf, pos, 0, tree_len, [](int, uint32_t) {});
}

void MatchFinder::Clear() {
  // The nodes need no clearing: a walk reads only nodes it reached from a root set since.
  std::memset(head_.get(), 0xFF, hash_size_ * sizeof(uint32_t));
  std::memset(head3_.get(), 0xFF, (size_t{1} << kHash3Bits) * sizeof(uint32_t));
}

}  // namespace lzh
