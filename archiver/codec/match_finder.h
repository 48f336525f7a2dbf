#pragma once
// Binary-tree match finder over the encoder's window buffer. The positions with the same 4-byte
// hash form a binary search tree ordered by the bytes that follow them, newest at the root, so
// one walk from the root meets the nearest candidates of every length in turn and re-sorts the
// tree around the new position on the way. For a small window, chains of the positions of
// each hash, newest first, can take the trees' place. The latest position of each 3-byte hash
// adds the short matches. Positions are indices into the caller's buffer; the caller starts each
// chunk with Clear. Every candidate is compared byte by byte, so an imperfect tree costs matches,
// never output.

#include <cstdint>
#include <cstring>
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
  // window is a power of two; depth bounds the nodes one walk visits, and nice_length the bytes
  // the tree orders by (and the match that ends a walk). False when memory is short.
  // With tree false the positions of a hash form a chain instead, newest first, which costs
  // less to keep for a small window: depth then bounds the candidates a search compares.
  bool Init(unsigned window, int hash_bits, int depth, int nice_length, bool tree);

  // Bytes that must be readable at a position before it is searched or inserted.
  static constexpr uint32_t kHashBytes = 4;

  // Matches at pos, nearest first, each longer than all nearer ones and at most max_len; then
  // pos is in the tree. The tree compares up to tree_len bytes (>= max_len: the bytes readable
  // there, which may run past the part the caller parses). Returns the count (<= max_out);
  // when more are found the shortest go.
  int FindAll(const uint8_t* buf, uint32_t pos, int max_len, int tree_len, LzMatch* out,
              int max_out);

  // Puts pos into the tree without reporting matches; tree_len as for FindAll.
  void Insert(const uint8_t* buf, uint32_t pos, int tree_len);

  // Makes pos the root of its hash's tree, with nothing below: the cheap way in for data
  // without matches. True when the root it replaces began with the same four bytes.
  bool InsertRoot(const uint8_t* buf, uint32_t pos) {
    const uint8_t* cur = buf + pos;
    uint32_t h = Hash4(cur);
    uint32_t old = head_[h];
    head_[h] = pos;
    head3_[Hash3(cur)] = pos;
    if (tree_) {
      nodes_[2 * (pos & window_mask_)] = kNone;
      nodes_[2 * (pos & window_mask_) + 1] = kNone;
    } else {
      nodes_[pos & window_mask_] = old;
    }
    return old < pos && pos - old < window_ && std::memcmp(buf + old, cur, 4) == 0;
  }

  // Forgets every position: the start of a new chunk.
  void Clear();

 private:
  static constexpr int kHash3Bits = 14;
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t Hash4(const uint8_t* p) const {
    uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return (v * 2654435761u) >> hash_shift_;
  }
  static uint32_t Hash3(const uint8_t* p) {
    uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 2246822519u) >> (32 - kHash3Bits);
  }
  // Walks the tree from its root and hangs pos there; on_match sees each longer match.
  template <typename OnMatch>
  void ChainSearch(const uint8_t* buf, uint32_t pos, int max_len, OnMatch&& on_match);
  template <bool kReport, typename OnMatch>
  void Walk(const uint8_t* buf, uint32_t pos, int max_len, int tree_len, OnMatch&& on_match);

  std::unique_ptr<uint32_t[]> head_;  // root of each 4-byte hash's tree
  // Per window slot: the smaller, then the greater subtree; or the next older of the chain.
  std::unique_ptr<uint32_t[]> nodes_;
  std::unique_ptr<uint32_t[]> head3_;
  uint32_t hash_size_ = 0;
  int hash_shift_ = 32;
  uint32_t window_ = 0;
  uint32_t window_mask_ = 0;
  int depth_ = 0;
  bool tree_ = true;
  int nice_length_ = kMaxMatch;
};

}  // namespace lzh
