// The parse of one chunk. A chunk is parsed in segments of fixed size, each either lazily
// (greedy with one step of look-ahead) or by a shortest-path search over the matches with bit
// costs from the block's statistics.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "archiver/codec/bit_writer.h"
#include "archiver/codec/huffman_build.h"
#include "archiver/codec/lh_block_writer.h"
#include "archiver/codec/chunk_encoder.h"
#include "archiver/codec/lh_codec.h"
#include "archiver/codec/match_finder.h"

namespace lzh {
namespace {

constexpr uint32_t kSegment = 16384;  // bytes parsed at a time
constexpr uint32_t kHashLookahead =
    MatchFinder::kHashBytes - 1;           // bytes past a position its hash reads
constexpr int kMaxMatchesPerPosition = 4;  // kept for the optimal parse
constexpr uint32_t kBlockTarget = 20000;   // C symbols after which a block is written
// Repeats in a segment coded as literals that send the next one back to the search.
constexpr uint32_t kRandomRepeats = 2;

struct Tuning {
  int hash_bits;
  int depth;          // tree nodes, or chain entries, that one search of the finder visits
  int nice_length;    // the match finder stops at a match this long
  int greedy_length;  // the optimal parse takes a match this long without looking inside
  int random_cost;    // 1/1024 bits per byte from which a segment is coded as literals
  bool tree;          // the match finder keeps trees, not chains
};

// Measured on a 175 MB mixed tree, one thread. -lh5-: chains, whose positions cost two stores
// to keep, beat trees for its small window; looking inside matches of 32 bytes and more
// instead of 48 made it a fifth faster for 0.07 % in size. -lh7-: each step of tree depth
// from 10 to 16 is 10 to 20 KB smaller for 2 % more instructions; looking inside matches of
// 80 bytes and more instead of 128 costs 17 KB and saves 2.5 %. Random-looking segments (31 MB
// of the tree's 60 MB of .gz files) as literals cost 2 KB.
// Looking inside from 72 bytes instead of 80, and four matches per position instead of
// eight (the longest kept), cost 9.4 KB together for 2 % fewer instructions.
Tuning TuningFor(Method method) {
  switch (method) {
    case Method::kLh5:
      return Tuning{15, 10, 96, 32, 8177, false};
    case Method::kLh6:
      return Tuning{16, 16, 96, 64, 8177, true};
    default:
      return Tuning{15, 11, 256, 72, 8177, true};
  }
}

// Costs of the symbols in 1/kCostScale bits.
constexpr uint32_t kCostScale = 16;
// The price of a position no path reaches yet: above every real one, below 2^31.
constexpr uint32_t kUnreached = 0x7FFFFFFF;

constexpr uint32_t kLanePad = 3;  // entries a group of four lengths may read past the last
struct CostModel {
  uint16_t c[kNumC + kLanePad] = {};
  uint16_t p[kMaxNumP];  // slot code plus its extra bits
};

struct Encoder {
  Method method;
  Tuning tuning;
  unsigned window = 0;
  int num_p = 0;
  int p_bits = 0;

  // The chunk being parsed, with the input before it.
  const uint8_t* buf = nullptr;
  uint32_t fill = 0;  // bytes in buf
  uint32_t pos = 0;   // first byte not parsed yet
  MatchFinder finder;

  // The block being collected.
  std::unique_ptr<uint16_t[]> symbols;
  std::unique_ptr<uint16_t[]> offsets;
  uint32_t symbol_count = 0;
  uint32_t match_count = 0;
  uint32_t c_freq[kNumC] = {};
  uint32_t p_freq[kMaxNumP] = {};
  // The previous block's statistics, the costs for the start of the next one.
  uint32_t last_c_freq[kNumC] = {};
  uint32_t last_p_freq[kMaxNumP] = {};
  bool have_last = false;
  bool repeats_seen = false;  // the last segment coded as literals had repeats

  // Optimal-parse scratch, one segment.
  std::unique_ptr<LzMatch[]> matches;       // kSegment * kMaxMatchesPerPosition
  std::unique_ptr<uint32_t[]> match_start;  // of each position's matches; one more at the end
  std::unique_ptr<uint32_t[]> price;
  std::unique_ptr<uint32_t[]> step;
};

using State = Encoder;

template <typename T>
std::unique_ptr<T[]> Allocate(size_t n, bool& ok) {
  std::unique_ptr<T[]> p(new (std::nothrow) T[n]);
  if (!p)
    ok = false;
  return p;
}

bool Setup(State& s, Method method) {
  if (method != Method::kLh5 && method != Method::kLh6 && method != Method::kLh7)
    return false;
  s.method = method;
  s.tuning = TuningFor(method);
  s.window = WindowSize(method);
  s.num_p = method == Method::kLh5 ? 14 : method == Method::kLh6 ? 16 : 17;
  s.p_bits = method == Method::kLh5 ? 4 : 5;
  bool ok = true;
  s.symbols = Allocate<uint16_t>(kMaxBlockSymbols, ok);
  s.offsets = Allocate<uint16_t>(kMaxBlockSymbols, ok);
  {
    s.matches = Allocate<LzMatch>(size_t{kSegment} * kMaxMatchesPerPosition, ok);
    s.match_start = Allocate<uint32_t>(kSegment + 1, ok);
    s.price = Allocate<uint32_t>(kSegment + 1 + kLanePad, ok);
    s.step = Allocate<uint32_t>(kSegment + 1 + kLanePad, ok);
    if (ok)
      std::fill_n(s.step.get(), kSegment + 1 + kLanePad, 0u);  // lanes past a match read it
  }
  if (ok) {
    ok = s.finder.Init(s.window, s.tuning.hash_bits, s.tuning.depth, s.tuning.nice_length,
                       s.tuning.tree);
  }
  return ok;
}

void AddLiteral(State& s, uint8_t byte) {
  s.symbols[s.symbol_count++] = byte;
  ++s.c_freq[byte];
}

void AddMatch(State& s, int length, uint16_t offset) {
  unsigned sym = static_cast<unsigned>(length) + 253;
  s.symbols[s.symbol_count++] = static_cast<uint16_t>(sym);
  s.offsets[s.match_count++] = offset;
  ++s.c_freq[sym];
  ++s.p_freq[PositionSlot(offset)];
}

// Whether the hash at p can be computed: three bytes exist.
inline bool Hashable(const State& s, uint32_t p) {
  return p + kHashLookahead < s.fill;
}

// Bytes the match finder may compare at p: up to the end of the chunk, past the segment.
inline int TreeLength(const State& s, uint32_t p) {
  return static_cast<int>(std::min<uint32_t>(kMaxMatch, s.fill - p));
}

void InsertRange(State& s, uint32_t from, uint32_t to) {
  for (uint32_t p = from; p < to && Hashable(s, p); ++p)
    s.finder.Insert(s.buf, p, TreeLength(s, p));
}

// ---- Optimal parse ----------------------------------------------------------------------

// -log2 of each symbol's share, the length an ideal code would give it, capped at the longest
// code. Every symbol stays possible: unseen ones cost about as much as the rarest seen.
void SharesToCosts(const uint32_t* freq, int n, int cap_bits, uint16_t* cost) {
  double total = 0;
  for (int i = 0; i < n; ++i)
    total += freq[i] * 8.0 + 1.0;
  double log_total = std::log2(total);
  double cap = cap_bits;
  for (int i = 0; i < n; ++i) {
    double bits = log_total - std::log2(freq[i] * 8.0 + 1.0);
    cost[i] = static_cast<uint16_t>(std::min(bits, cap) * kCostScale + 0.5);
  }
}

void ModelFromFrequencies(const uint32_t* c_freq, const uint32_t* p_freq, int num_p,
                          CostModel& model) {
  SharesToCosts(c_freq, kNumC, kMaxCodeBits, model.c);
  SharesToCosts(p_freq, num_p, kMaxCodeBits, model.p);
  for (int i = 2; i < num_p; ++i)
    model.p[i] = static_cast<uint16_t>(model.p[i] + (i - 1) * kCostScale);
}

void DefaultModel(int num_p, CostModel& model) {
  for (int i = 0; i < 256; ++i)
    model.c[i] = 8 * kCostScale;
  for (int len = kMinMatch; len <= kMaxMatch; ++len) {
    model.c[len + 253] = static_cast<uint16_t>((len < 8    ? 4 + len
                                                : len < 32 ? 12
                                                           : 14) *
                                               kCostScale);
  }
  for (int i = 0; i < num_p; ++i)
    model.p[i] = static_cast<uint16_t>((4 + (i >= 2 ? i - 1 : 0)) * kCostScale);
}

void CollectMatches(State& s, uint32_t begin, uint32_t end) {
  uint32_t n = end - begin;
  uint32_t skip = 0;
  uint32_t stored = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t p = begin + i;
    s.match_start[i] = stored;
    if (!Hashable(s, p))
      continue;
    if (skip > 0) {
      // Inside a long match: the parse will take it, so only keep the tree complete.
      s.finder.Insert(s.buf, p, TreeLength(s, p));
      --skip;
      continue;
    }
    LzMatch* out = &s.matches[stored];
    int max_len = static_cast<int>(std::min<uint32_t>(kMaxMatch, end - p));
    int count = s.finder.FindAll(s.buf, p, max_len, TreeLength(s, p), out, kMaxMatchesPerPosition);
    stored += static_cast<uint32_t>(count);
    if (count > 0 && out[count - 1].length >= s.tuning.greedy_length) {
      skip = out[count - 1].length - 1u;
    }
  }
  s.match_start[n] = stored;
}

// A step of the path: length in the low 16 bits, offset above.
inline uint32_t Step(uint32_t len, uint32_t offset) {
  return len | offset << 16;
}
inline uint32_t StepLength(uint32_t step) {
  return step & 0xFFFF;
}
inline uint16_t StepOffset(uint32_t step) {
  return static_cast<uint16_t>(step >> 16);
}

// Offers one match's lengths [len, last] from position to_price/to_step at dist_cost plus each
// length's cost. Without branches: whether a length improves is close to random. Four lengths
// at a time where the vector unit has the lanes, the last group with the lanes past last
// masked off, which is why the price and step arrays and the length costs have kLanePad
// entries more. Prices stay below 2^31, so the signed lane compare orders them as the
// unsigned one would.
inline void OfferLengths(uint32_t* to_price, uint32_t* to_step, const uint16_t* length_cost,
                         uint32_t len, uint32_t last, uint32_t dist_cost, uint32_t packed) {
#if defined(__SSE2__)
  const __m128i cost_base = _mm_set1_epi32(static_cast<int>(dist_cost));
  const __m128i step_base = _mm_set1_epi32(static_cast<int>(packed));
  const __m128i stop = _mm_set1_epi32(static_cast<int>(last + 1));
  const __m128i four = _mm_set1_epi32(4);
  const __m128i zero = _mm_setzero_si128();
  __m128i lens = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(len)), _mm_set_epi32(3, 2, 1, 0));
  for (; len <= last; len += 4) {
    __m128i lc = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(length_cost + len));
    __m128i cost = _mm_add_epi32(cost_base, _mm_unpacklo_epi16(lc, zero));
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to_price + len));
    __m128i better = _mm_and_si128(_mm_cmpgt_epi32(old, cost), _mm_cmpgt_epi32(stop, lens));
    __m128i price = _mm_or_si128(_mm_and_si128(better, cost), _mm_andnot_si128(better, old));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to_price + len), price);
    __m128i old_step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to_step + len));
    __m128i new_step = _mm_or_si128(step_base, lens);
    __m128i st = _mm_or_si128(_mm_and_si128(better, new_step), _mm_andnot_si128(better, old_step));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to_step + len), st);
    lens = _mm_add_epi32(lens, four);
  }
#else
  for (; len <= last; ++len) {
    uint32_t cost = dist_cost + length_cost[len];
    uint32_t old = to_price[len];
    bool better = cost < old;
    to_price[len] = better ? cost : old;
    to_step[len] = better ? (packed | len) : to_step[len];
  }
#endif
}

// Shortest path through [begin, end) under the model; the steps end up in step, indexed by
// the position where each step ends.
void ShortestPath(State& s, uint32_t begin, uint32_t end, const CostModel& model) {
  uint32_t n = end - begin;
  uint32_t* price = s.price.get();
  uint32_t* step = s.step.get();
  price[0] = 0;
  for (uint32_t i = 1; i <= n; ++i)
    price[i] = kUnreached;
  // The pad past the end is read and written back unchanged, never taken.
  for (uint32_t i = n + 1; i <= n + kLanePad; ++i)
    price[i] = kUnreached;
  const uint8_t* data = s.buf + begin;
  const uint16_t* length_cost = model.c + 253;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t base = price[i];
    uint32_t lit = base + model.c[data[i]];
    if (lit < price[i + 1]) {
      price[i + 1] = lit;
      step[i + 1] = Step(1, 0);
    }
    const LzMatch* m = &s.matches[s.match_start[i]];
    int count = static_cast<int>(s.match_start[i + 1] - s.match_start[i]);
    uint32_t len = kMinMatch;
    for (int k = 0; k < count; ++k) {
      uint32_t dist_cost = base + model.p[PositionSlot(m[k].offset)];
      OfferLengths(price + i, step + i, length_cost, len, m[k].length, dist_cost,
                   Step(0, m[k].offset));
      len = std::max<uint32_t>(len, m[k].length + 1u);
    }
  }
}

// Walks the path back to front, turning it around in place: afterwards step[i] is the step
// starting at i.
void ReversePath(State& s, uint32_t n) {
  uint32_t* step = s.step.get();
  uint32_t i = n;
  uint32_t next = 0;
  while (i > 0) {
    uint32_t here = step[i];
    step[i] = next;
    next = here;
    i -= StepLength(here);
  }
  step[0] = next;
}

// The costs come from the block so far, or at a block's start from the previous block: one
// run of the search, since a second run with costs from the first gained 0.02 points on the
// tree for a third more time.
void ParseOptimal(State& s, uint32_t begin, uint32_t end) {
  uint32_t n = end - begin;
  CollectMatches(s, begin, end);

  CostModel model;
  if (s.symbol_count > 0) {
    ModelFromFrequencies(s.c_freq, s.p_freq, s.num_p, model);
  } else if (s.have_last) {
    ModelFromFrequencies(s.last_c_freq, s.last_p_freq, s.num_p, model);
  } else {
    // The chunk's first segment has no statistics to go by: the path under guessed costs
    // gives them, and a second path under those is the one taken. Only the path is run again,
    // not the search.
    DefaultModel(s.num_p, model);
    ShortestPath(s, begin, end, model);
    ReversePath(s, n);
    uint32_t c_freq[kNumC] = {};
    uint32_t p_freq[kMaxNumP] = {};
    for (uint32_t i = 0; i < n; i += StepLength(s.step[i])) {
      uint32_t len = StepLength(s.step[i]);
      if (len == 1) {
        ++c_freq[s.buf[begin + i]];
      } else {
        ++c_freq[len + 253];
        ++p_freq[PositionSlot(StepOffset(s.step[i]))];
      }
    }
    ModelFromFrequencies(c_freq, p_freq, s.num_p, model);
  }
  ShortestPath(s, begin, end, model);
  ReversePath(s, n);

  for (uint32_t i = 0; i < n; i += StepLength(s.step[i])) {
    uint32_t len = StepLength(s.step[i]);
    if (len == 1) {
      AddLiteral(s, s.buf[begin + i]);
    } else {
      AddMatch(s, static_cast<int>(len), StepOffset(s.step[i]));
    }
  }
}

// ---- Segments that look random ---------------------------------------------------------

// Bits per byte of the segment's byte histogram, in 1/1024 bits.
uint32_t HistogramCost(const uint8_t* data, uint32_t n) {
  uint32_t freq[256] = {};
  for (uint32_t i = 0; i < n; ++i)
    ++freq[data[i]];
  double sum = 0;
  for (uint32_t f : freq) {
    if (f != 0)
      sum += f * std::log2(static_cast<double>(f));
  }
  double bits = std::log2(static_cast<double>(n)) - sum / n;
  return static_cast<uint32_t>(bits * 1024);
}

// Data that is compressed already (most of a tree's .gz and .jpg) gains nothing from matches:
// its segments are coded as literals, and the positions enter the match finder as new roots
// only. A segment with repeats among those positions sends the next one back to the search.
bool LooksRandom(State& s, uint32_t begin, uint32_t end) {
  if (s.repeats_seen) {
    s.repeats_seen = false;
    return false;
  }
  // Only whole segments: the threshold is made for their length.
  return end - begin == kSegment &&
         HistogramCost(s.buf + begin, end - begin) >= static_cast<uint32_t>(s.tuning.random_cost);
}

void ParseLiterals(State& s, uint32_t begin, uint32_t end) {
  uint32_t repeats = 0;
  for (uint32_t p = begin; p < end; ++p) {
    if (Hashable(s, p))
      repeats += s.finder.InsertRoot(s.buf, p) ? 1 : 0;
    AddLiteral(s, s.buf[p]);
  }
  s.repeats_seen = repeats > kRandomRepeats;
}

// ---- Blocks and chunks --------------------------------------------------------------------

void ClearBlock(State& s) {
  std::memset(s.c_freq, 0, sizeof s.c_freq);
  std::memset(s.p_freq, 0, sizeof s.p_freq);
  s.symbol_count = 0;
  s.match_count = 0;
}

BlockData CurrentBlock(const State& s) {
  return {s.symbols.get(), s.offsets.get(), s.symbol_count, s.c_freq, s.p_freq, s.num_p, s.p_bits};
}

void EmitBlock(State& s, BitWriter& out) {
  if (s.symbol_count == 0)
    return;
  WriteBlock(CurrentBlock(s), out);
  std::memcpy(s.last_c_freq, s.c_freq, sizeof s.c_freq);
  std::memcpy(s.last_p_freq, s.p_freq, sizeof s.p_freq);
  s.have_last = true;
  ClearBlock(s);
  out.FlushWholeBytes();
}

// The stream's final segment keeps its block open for WriteFinalBlock.
void ParseSegment(State& s, uint32_t end, bool final_segment, BitWriter& out) {
  if (s.symbol_count + (end - s.pos) > kMaxBlockSymbols)
    EmitBlock(s, out);
  if (LooksRandom(s, s.pos, end)) {
    ParseLiterals(s, s.pos, end);
  } else {
    ParseOptimal(s, s.pos, end);
  }
  s.pos = end;
  if (s.symbol_count >= kBlockTarget && !final_segment)
    EmitBlock(s, out);
}

}  // namespace

struct ChunkEncoder::State : Encoder {};

ChunkEncoder::ChunkEncoder() = default;
ChunkEncoder::~ChunkEncoder() = default;

bool ChunkEncoder::Init(Method method) {
  state_.reset(new (std::nothrow) State);
  if (state_ && Setup(*state_, method))
    return true;
  state_.reset();
  return false;
}

void ChunkEncoder::Encode(const uint8_t* buf, uint32_t prefix, uint32_t end, bool last,
                          BitWriter& out) {
  State& s = *state_;
  s.buf = buf;
  s.fill = end;
  s.pos = prefix;
  s.finder.Clear();
  ClearBlock(s);
  s.have_last = false;
  s.repeats_seen = false;
  InsertRange(s, 0, prefix);
  while (s.pos < end) {
    uint32_t segment_end = std::min(end, s.pos + kSegment);
    ParseSegment(s, segment_end, last && segment_end == end, out);
  }
  if (!last)
    EmitBlock(s, out);
}

void ChunkEncoder::WriteFinalBlock(BitWriter& out) {
  State& s = *state_;
  if (s.symbol_count == 0)
    return;
  // A stream that ends exactly on a byte boundary leaves a reader no padding bits, which one
  // reader was seen to mishandle during development, while libarchive refuses a whole padding
  // byte: lengthen a table until the stream ends inside a byte.
  BlockData block = CurrentBlock(s);
  BitWriter::Mark start = out.GetMark();
  for (BlockPadding padding :
       {BlockPadding::kNone, BlockPadding::kPTableZero, BlockPadding::kTTableZero}) {
    out.Rewind(start);
    block.padding = padding;
    WriteBlock(block, out);
    if (out.bit_phase() != 0)
      break;
  }
  ClearBlock(s);
  out.FlushWholeBytes();
}

void ChunkEncoder::DropBlock() {
  if (state_)
    ClearBlock(*state_);
}

static_assert(kChunkSize % kSegment == 0, "chunks hold whole segments");

}  // namespace lzh
