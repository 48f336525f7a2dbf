#include "archiver/codec/huffman_build.h"

#include <algorithm>
#include <cstring>

namespace lzh {
namespace {

struct Leaf {
  uint32_t freq;
  uint16_t symbol;
};

// One level of package-merge: the sorted leaves merged with the pairs of the level below.
// Records which items are leaves, which is all the unfolding step needs.
int MergeLevel(const Leaf* leaves, int m, const uint64_t* below, int below_count, uint64_t* out,
               uint8_t* is_leaf) {
  int pairs = below_count / 2;
  int li = 0;
  int pi = 0;
  int count = 0;
  while (li < m || pi < pairs) {
    uint64_t package = pi < pairs ? below[2 * pi] + below[2 * pi + 1] : 0;
    if (pi >= pairs || (li < m && leaves[li].freq <= package)) {
      out[count] = leaves[li++].freq;
      is_leaf[count++] = 1;
    } else {
      out[count] = package;
      is_leaf[count++] = 0;
      ++pi;
    }
  }
  return count;
}

}  // namespace

int BuildLimitedLengths(const uint32_t* freq, int n, int max_bits, uint8_t* lengths) {
  Leaf leaves[kMaxHuffmanSymbols];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    lengths[i] = 0;
    if (freq[i] != 0)
      leaves[m++] = {freq[i], static_cast<uint16_t>(i)};
  }
  if (m < 2)
    return m;
  std::sort(leaves, leaves + m, [](const Leaf& a, const Leaf& b) {
    return a.freq != b.freq ? a.freq < b.freq : a.symbol < b.symbol;
  });

  // Level 0 is the deepest (length max_bits); each level up merges the leaves again with the
  // pairs of the level below. The first 2m-2 items of the top level are the optimal choice.
  static_assert(kMaxHuffmanSymbols * 2 <= 1024);
  uint64_t weights[2][1024];
  uint8_t is_leaf[kMaxCodeBits][1024];
  int counts[kMaxCodeBits];
  for (int i = 0; i < m; ++i) {
    weights[0][i] = leaves[i].freq;
    is_leaf[0][i] = 1;
  }
  counts[0] = m;
  for (int level = 1; level < max_bits; ++level) {
    counts[level] = MergeLevel(leaves, m, weights[(level - 1) & 1], counts[level - 1],
                               weights[level & 1], is_leaf[level]);
  }

  // Unfold: the leaves among the first k items of a level each add one bit to their symbol;
  // the packages among them select twice as many items of the level below.
  int k = 2 * m - 2;
  for (int level = max_bits - 1; level >= 0 && k > 0; --level) {
    int leaf_count = 0;
    for (int i = 0; i < k; ++i)
      leaf_count += is_leaf[level][i];
    for (int i = 0; i < leaf_count; ++i)
      ++lengths[leaves[i].symbol];
    k = 2 * (k - leaf_count);
  }
  return m;
}

void MakeCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  unsigned count[kMaxCodeBits + 1] = {};
  for (int i = 0; i < n; ++i)
    ++count[lengths[i]];
  count[0] = 0;
  unsigned next[kMaxCodeBits + 2] = {};
  unsigned code = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (int i = 0; i < n; ++i) {
    codes[i] = lengths[i] != 0 ? static_cast<uint16_t>(next[lengths[i]]++) : 0;
  }
}

}  // namespace lzh
