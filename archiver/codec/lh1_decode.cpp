// -lh1-: LZ77 over a 4 KiB window with an adaptive Huffman code for literals and match lengths
// and a fixed prefix code for the upper six bits of the match position.
//
// The adaptive tree lives in one array ordered by non-decreasing count: leaves and internal nodes
// alike, the two children of a node side by side, the root last. Keeping that order after every
// increment (by swapping a node with the last one of its old count) is what makes the code
// adaptive; the decoder must do it exactly as the encoder did.

#include <memory>
#include <new>

#include "archiver/codec/bit_reader.h"
#include "archiver/codec/huffman_decode.h"
#include "archiver/codec/lh1_decode.h"
#include "archiver/codec/lh_window.h"

namespace lzh {
namespace {

constexpr unsigned kSymbols = 314;             // 256 literals, lengths 3..60
constexpr unsigned kNodes = 2 * kSymbols - 1;  // 627
constexpr unsigned kRoot = kNodes - 1;
constexpr unsigned kRebuildCount = 0x8000;

struct AdaptiveTree {
  // count[kNodes] is a sentinel above every real count, ending the search for a swap partner.
  uint32_t count[kNodes + 1];
  // For an internal node the index of its first child; for a leaf kNodes + its symbol.
  uint16_t child[kNodes];
  // The parent of each node, then (at kNodes + symbol) the node holding each leaf.
  uint16_t parent[kNodes + kSymbols];

  void Init() {
    for (unsigned s = 0; s < kSymbols; ++s) {
      count[s] = 1;
      child[s] = static_cast<uint16_t>(kNodes + s);
    }
    PairUp();
  }

  // Builds the internal nodes above the kSymbols leaves at the front of the array, each new node
  // going after every node whose count is not larger, then links the parents.
  void PairUp() {
    unsigned first = 0;
    for (unsigned node = kSymbols; node < kNodes; ++node, first += 2) {
      uint32_t sum = count[first] + count[first + 1];
      unsigned at = node;
      while (at > 0 && count[at - 1] > sum)
        at -= 1;
      for (unsigned k = node; k > at; --k) {
        count[k] = count[k - 1];
        child[k] = child[k - 1];
      }
      count[at] = sum;
      child[at] = static_cast<uint16_t>(first);
    }
    count[kNodes] = 0xFFFFFFFFu;
    for (unsigned node = 0; node < kNodes; ++node)
      LinkChildren(node);
    parent[kRoot] = 0;
  }

  void LinkChildren(unsigned node) {
    unsigned c = child[node];
    parent[c] = static_cast<uint16_t>(node);
    if (c < kNodes)
      parent[c + 1] = static_cast<uint16_t>(node);
  }

  // Halves every leaf count (rounding up) and builds the tree again.
  void Rebuild() {
    unsigned leaves = 0;
    for (unsigned node = 0; node < kNodes; ++node) {
      if (child[node] >= kNodes) {
        count[leaves] = (count[node] + 1) / 2;
        child[leaves] = child[node];
        leaves += 1;
      }
    }
    PairUp();
  }

  void Update(unsigned symbol) {
    if (count[kRoot] == kRebuildCount)
      Rebuild();
    unsigned node = parent[kNodes + symbol];
    for (;;) {
      uint32_t grown = ++count[node];
      if (grown > count[node + 1]) {
        // Swap with the last node still holding the old count, then go on from there.
        unsigned other = node + 1;
        while (grown > count[other + 1])
          other += 1;
        count[node] = count[other];
        count[other] = grown;
        unsigned a = child[node];
        unsigned b = child[other];
        child[node] = static_cast<uint16_t>(b);
        child[other] = static_cast<uint16_t>(a);
        LinkChildren(node);
        LinkChildren(other);
        node = other;
      }
      node = parent[node];
      if (node == 0)
        break;
    }
  }

  unsigned DecodeSymbol(LhBitReader& in) const {
    unsigned c = child[kRoot];
    while (c < kNodes)
      c = child[c + in.Get(1)];
    return c - kNodes;
  }
};

// The fixed code for the upper six position bits: 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of
// 7 and 16 of 8, in increasing value order (a canonical code).
bool BuildPositionTable(HuffmanDecodeTable& table) {
  static const unsigned kRuns[][2] = {{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}};
  uint8_t lengths[64];
  unsigned i = 0;
  for (const auto& run : kRuns) {
    for (unsigned k = 0; k < run[0]; ++k)
      lengths[i++] = static_cast<uint8_t>(run[1]);
  }
  return table.Build(lengths, 64);
}

struct Lh1State {
  explicit Lh1State(ByteSource& source) : in(source) {}
  LhBitReader in;
  AdaptiveTree tree;
  HuffmanDecodeTable position{8};
};

}  // namespace

DecodeStatus DecodeLh1(ByteSource& source, uint64_t original_size, ByteSink& out) {
  std::unique_ptr<Lh1State> state(new (std::nothrow) Lh1State(source));
  if (!state)
    return DecodeStatus::kNoMemory;
  LhWindow window(4096, original_size);
  if (!window.Allocate())
    return DecodeStatus::kNoMemory;
  if (!BuildPositionTable(state->position))
    return DecodeStatus::kBrokenData;
  state->tree.Init();
  LhBitReader& in = state->in;
  uint8_t* buffer = window.data();
  for (;;) {
    size_t pos = window.pos();
    size_t limit = window.limit();
    while (pos < limit) {
      unsigned symbol = state->tree.DecodeSymbol(in);
      state->tree.Update(symbol);
      if (symbol < 256) {
        buffer[pos++] = static_cast<uint8_t>(symbol);
        continue;
      }
      in.Refill();
      unsigned upper = static_cast<unsigned>(state->position.Decode(in));
      unsigned distance = (upper << 6 | in.Get(6)) + 1;
      unsigned length = symbol - 253;
      CopyMatch(buffer + pos, distance, length);
      pos += length;
      if (in.overrun())
        return DecodeStatus::kBrokenData;
    }
    window.set_pos(pos);
    if (!window.Flush(out))
      return DecodeStatus::kWriteFailed;
    if (window.done())
      return DecodeStatus::kOk;
    if (in.failed())
      return DecodeStatus::kReadFailed;
    if (in.overrun())
      return DecodeStatus::kBrokenData;
  }
}

}  // namespace lzh
