#include "display/run_deflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabview {
namespace {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kLiteralCodes = 286;  // 0..255 bytes, 256 end of block, 257..285 lengths
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;

// Deflate's length and distance codes: base value and extra bits of each.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                  15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,
                                                    4, 4, 5, 5, 6, 6, 7, 7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The length code (index into kLengthBase) of each match length 0..258.
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthCodeOf = [] {
  std::array<uint8_t, kMaxMatch + 1> t{};
  int code = 0;
  for (int len = kMinMatch; len <= kMaxMatch; ++len) {
    while (code + 1 < 29 && kLengthBase[code + 1] <= len) ++code;
    t[len] = static_cast<uint8_t>(code);
  }
  return t;
}();

int DistanceCodeOf(uint32_t distance) {
  int code = 0;
  while (code + 1 < kDistanceCodes && kDistanceBase[code + 1] <= distance) ++code;
  return code;
}

// A token: a byte (< 256), or a match of length << 16 | distance.
inline bool IsMatch(uint32_t t) { return t > 0xffff; }

// How many bytes from `a` equal those from `b`, up to `limit`.
inline size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
#if defined(__SSE2__)
  while (n + 16 <= limit) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
    const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xffff;
    if (differ != 0) return n + static_cast<size_t>(__builtin_ctz(differ));
    n += 16;
  }
#endif
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Huffman code lengths (at most `limit` bits) for the frequencies, with at
// least two codes so that every decoder takes the code as complete.
void BuildLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
  std::vector<uint32_t> f(freq, freq + n);
  int used = 0;
  for (int i = 0; i < n; ++i) used += f[i] != 0;
  for (int i = 0; used < 2 && i < n; ++i)
    if (f[i] == 0) {
      f[i] = 1;
      ++used;
    }
  std::vector<int> parent(2 * n), order;
  std::vector<uint64_t> weight(2 * n);
  for (;;) {
    order.clear();
    for (int i = 0; i < n; ++i)
      if (f[i] != 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f[a] < f[b]; });
    for (int i : order) weight[i] = f[i];
    // Two queues: the sorted leaves, and the internal nodes as they are made
    // (in ascending weight by construction).
    size_t leaf = 0, node_first = static_cast<size_t>(n), node_end = static_cast<size_t>(n);
    auto take = [&]() {
      if (leaf < order.size() && (node_first == node_end || weight[order[leaf]] <= weight[node_first]))
        return order[leaf++];
      return static_cast<int>(node_first++);
    };
    for (size_t k = 1; k < order.size(); ++k) {
      const int a = take(), b = take();
      const int p = static_cast<int>(node_end++);
      weight[p] = weight[a] + weight[b];
      parent[a] = parent[b] = p;
    }
    const int root = static_cast<int>(node_end) - 1;
    // Depths from the root down: parents are made after their children.
    std::vector<int> depth(2 * n, 0);
    int deepest = 0;
    for (int p = root - 1; p >= n; --p) depth[p] = depth[parent[p]] + 1;
    std::fill(lengths, lengths + n, 0);
    for (int i : order) {
      lengths[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
      deepest = std::max(deepest, static_cast<int>(lengths[i]));
    }
    if (deepest <= limit) return;
    for (uint32_t& x : f)
      if (x != 0) x = (x >> 1) | 1;  // flatter counts, shorter codes
  }
}

struct Code {
  uint16_t bits = 0;  // reversed, to be sent least significant bit first
  uint8_t length = 0;
};

void CanonicalCodes(const uint8_t* lengths, int n, Code* codes) {
  uint16_t count[16] = {}, next[16] = {};
  for (int i = 0; i < n; ++i) ++count[lengths[i]];
  count[0] = 0;
  uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = static_cast<uint16_t>((code + count[bits - 1]) << 1);
    next[bits] = code;
  }
  for (int i = 0; i < n; ++i) {
    const int len = lengths[i];
    codes[i] = {};
    if (len == 0) continue;
    uint16_t c = next[len]++, r = 0;
    for (int b = 0; b < len; ++b) r = static_cast<uint16_t>(r << 1 | ((c >> b) & 1));
    codes[i] = {r, static_cast<uint8_t>(len)};
  }
}

// Bits out, least significant first, appended to a string through a small
// buffer, so that only the bytes written are ever touched.
class BitWriter {
 public:
  explicit BitWriter(std::string* out) : out_(out) {}
  void Put(uint32_t value, int count) {
    acc_ |= static_cast<uint64_t>(value) << used_;
    used_ += count;
    if (used_ >= 32) {
      const uint32_t word = static_cast<uint32_t>(acc_);
      std::memcpy(buffer_ + held_, &word, 4);  // little-endian machines only
      held_ += 4;
      acc_ >>= 32;
      used_ -= 32;
      if (held_ == sizeof buffer_) Drain();
    }
  }
  // Writes the bits still held, padded to a whole byte.
  void Finish() {
    while (used_ > 0) {
      buffer_[held_++] = static_cast<uint8_t>(acc_);
      acc_ >>= 8;
      used_ -= 8;
      if (held_ == sizeof buffer_) Drain();
    }
    used_ = 0;
    Drain();
  }

 private:
  void Drain() {
    out_->append(reinterpret_cast<const char*>(buffer_), held_);
    held_ = 0;
  }

  std::string* out_;
  uint64_t acc_ = 0;
  int used_ = 0;
  size_t held_ = 0;
  uint8_t buffer_[8192];
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BitWriter writes little-endian words");

// The code lengths of both alphabets as deflate sends them: runs of zeros
// and repeats folded into codes 16, 17 and 18.  Each entry is the symbol
// << 8 | its extra bits' value.
std::vector<uint16_t> FoldLengths(const uint8_t* lengths, int n) {
  std::vector<uint16_t> out;
  for (int i = 0; i < n;) {
    const uint8_t len = lengths[i];
    int run = 1;
    while (i + run < n && lengths[i + run] == len) ++run;
    if (len == 0 && run >= 3) {
      const int take = std::min(run, 138);
      out.push_back(take >= 11 ? static_cast<uint16_t>(18 << 8 | (take - 11))
                               : static_cast<uint16_t>(17 << 8 | (take - 3)));
      i += take;
    } else if (len != 0 && run >= 4) {
      out.push_back(static_cast<uint16_t>(len << 8));
      const int take = std::min(run - 1, 6);
      out.push_back(static_cast<uint16_t>(16 << 8 | (take - 3)));
      i += 1 + take;
    } else {
      out.push_back(static_cast<uint16_t>(len << 8));
      ++i;
    }
  }
  return out;
}

}  // namespace

uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
  // In blocks of 2048 bytes, 16 at a time: a block of N bytes d[i] adds
  // sum(d) to s1 and N * s1 + sum((N - i) * d[i]) to s2.  With the block in
  // chunks k of 16, that last sum is 16 * sum over k of the chunk sums
  // before chunk k, plus sum over k of sum((16 - l) * d[k][l]); all below
  // 2^32 before the reduction.
  constexpr uint32_t kMod = 65521;
  constexpr size_t kBlock = 2048;
  uint32_t s1 = adler & 0xffff, s2 = adler >> 16;
  while (size >= kBlock) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero, before = zero, weighted = zero;
    for (size_t t = 0; t < kBlock; t += 16, data += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      before = _mm_add_epi32(before, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights_low));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights_high));
    }
    uint32_t lanes[3][4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), sums);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), before);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
    const uint32_t sum_a = lanes[0][0] + lanes[0][2];  // psadbw: two sums
    const uint32_t sum_before = lanes[1][0] + lanes[1][2];
    const uint32_t sum_weighted = lanes[2][0] + lanes[2][1] + lanes[2][2] + lanes[2][3];
    s2 = (s2 + kBlock * s1 + 16 * sum_before + sum_weighted) % kMod;
#else
    // 16 lanes: lane l sums its bytes (a) and, before each step, the sums
    // so far (b), which gives the same three sums.
    uint32_t a[16] = {}, b[16] = {};
    for (size_t t = 0; t < kBlock; t += 16, data += 16)
      for (int l = 0; l < 16; ++l) {
        b[l] += a[l];
        a[l] += data[l];
      }
    uint32_t sum_a = 0, sum_b = 0, weighted = 0;
    for (int l = 0; l < 16; ++l) {
      sum_a += a[l];
      sum_b += b[l];
      weighted += static_cast<uint32_t>(16 - l) * a[l];
    }
    s2 = (s2 + kBlock * s1 + 16 * sum_b + weighted) % kMod;
#endif
    s1 = (s1 + sum_a) % kMod;
    size -= kBlock;
  }
  for (size_t j = 0; j < size; ++j) {  // under 2048 bytes: no overflow
    s1 += data[j];
    s2 += s1;
  }
  s1 %= kMod;
  s2 %= kMod;
  return s2 << 16 | s1;
}

void AppendRunDeflate(const uint8_t* data, size_t size, size_t row_bytes, std::string* out) {
  DeflateMemory memory;
  AppendRunDeflate([data](size_t at, size_t n, uint8_t* into) { std::memcpy(into, data + at, n); },
                   size, row_bytes, &memory, out);
}

namespace {

// The tokens of `data` and how often each literal/length and distance code
// occurs in them.
struct Tokens {
  std::vector<uint32_t>& list;
  uint32_t lit_freq[kLiteralCodes] = {};
  uint32_t dist_freq[kDistanceCodes] = {};
  int run_code = 0, row_code = 0;  // the distance codes of 1 and of a row
};

// Greedy: at each place the longer of the run and the copy of the row
// above, a literal when neither reaches kMinMatch.  The data comes from
// `source` into `window` a part at a time: each part keeps the row before
// its first place and reaches a longest match past its last, or the end.
// Returns the data's Adler-32 checksum.
uint32_t Tokenize(const DeflateSource& source, size_t size, size_t row_bytes,
                  std::vector<uint8_t>& window, Tokens& t) {
  // Counted in locals: stores through `t` could alias the token list's
  // elements and would keep the compiler from holding them in place.
  std::vector<uint32_t>& list = t.list;
  uint32_t lit_freq[kLiteralCodes] = {}, dist_freq[kDistanceCodes] = {};
  const int run_code = DistanceCodeOf(1);
  const int row_code = row_bytes != 0 ? DistanceCodeOf(static_cast<uint32_t>(row_bytes)) : 0;
  list.clear();
  list.reserve(size / 16 + 64);
  const size_t back = std::max<size_t>(row_bytes, 1);
  window.resize(back + kMaxMatch + 16384);
  uint32_t adler = 1;
  size_t base = 0, filled = 0;  // the window holds the data's [base, base + filled)
  for (size_t i = 0; i < size;) {
    // Keep what the places from i on look back at; fill up behind it.
    const size_t from = i - std::min(i, back);
    std::memmove(window.data(), window.data() + (from - base), base + filled - from);
    filled -= from - base;
    base = from;
    const size_t more = std::min(window.size() - filled, size - (base + filled));
    source(base + filled, more, window.data() + filled);
    adler = Adler32(window.data() + filled, more, adler);
    filled += more;
    const size_t stop = base + filled == size ? size : base + filled - kMaxMatch;
    const uint8_t* const data = window.data();  // data[i - base] is the data's byte i
    while (i < stop) {
      const uint8_t* const at = data + (i - base);
      const size_t limit = std::min<size_t>(kMaxMatch, size - i);
      size_t best = 0, distance = 0;
      if (i >= 1 && at[0] == at[-1]) {
        best = MatchLength(at, at - 1, limit);
        distance = 1;
      }
      if (row_bytes != 0 && i >= row_bytes && best < limit && at[0] == at[-static_cast<ptrdiff_t>(row_bytes)]) {
        const size_t n = MatchLength(at, at - row_bytes, limit);
        if (n > best) best = n, distance = row_bytes;
      }
      if (best >= kMinMatch) {
        list.push_back(static_cast<uint32_t>(best << 16 | distance));
        ++lit_freq[257 + kLengthCodeOf[best]];
        ++dist_freq[distance == 1 ? run_code : row_code];
        i += best;
      } else {
        list.push_back(at[0]);
        ++lit_freq[at[0]];
        ++i;
      }
    }
  }
  lit_freq[kEndOfBlock] = 1;
  std::memcpy(t.lit_freq, lit_freq, sizeof lit_freq);
  std::memcpy(t.dist_freq, dist_freq, sizeof dist_freq);
  t.run_code = run_code;
  t.row_code = row_code;
  return adler;
}

constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                          11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr uint8_t kFoldExtra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The block's codes: literal/length and distance code lengths (sent folded
// by the code-length code) and the codes themselves.
struct BlockCodes {
  uint8_t lengths[kLiteralCodes + kDistanceCodes];  // literal/length, then distance
  int hlit = kLiteralCodes, hdist = kDistanceCodes, hclen = 19;
  std::vector<uint16_t> folded;
  uint8_t cl_len[19];
  Code lit[kLiteralCodes], dist[kDistanceCodes], cl[19];
};

void BuildBlockCodes(const Tokens& t, BlockCodes& b) {
  uint8_t dist_len[kDistanceCodes];
  BuildLengths(t.lit_freq, kLiteralCodes, 15, b.lengths);
  BuildLengths(t.dist_freq, kDistanceCodes, 15, dist_len);
  while (b.hlit > 257 && b.lengths[b.hlit - 1] == 0) --b.hlit;
  while (b.hdist > 1 && dist_len[b.hdist - 1] == 0) --b.hdist;
  std::memmove(b.lengths + b.hlit, dist_len, static_cast<size_t>(b.hdist));
  b.folded = FoldLengths(b.lengths, b.hlit + b.hdist);
  uint32_t cl_freq[19] = {};
  for (uint16_t f : b.folded) ++cl_freq[f >> 8];
  BuildLengths(cl_freq, 19, 7, b.cl_len);
  while (b.hclen > 4 && b.cl_len[kCodeLengthOrder[b.hclen - 1]] == 0) --b.hclen;
  CanonicalCodes(b.lengths, b.hlit, b.lit);
  CanonicalCodes(b.lengths + b.hlit, b.hdist, b.dist);
  CanonicalCodes(b.cl_len, 19, b.cl);
}

// The block's header: its kind and the folded code lengths.
void WriteBlockHeader(const BlockCodes& b, BitWriter& w) {
  w.Put(1, 1);  // the last block
  w.Put(2, 2);  // dynamic codes
  w.Put(static_cast<uint32_t>(b.hlit - 257), 5);
  w.Put(static_cast<uint32_t>(b.hdist - 1), 5);
  w.Put(static_cast<uint32_t>(b.hclen - 4), 4);
  for (int i = 0; i < b.hclen; ++i) w.Put(b.cl_len[kCodeLengthOrder[i]], 3);
  for (uint16_t f : b.folded) {
    const int symbol = f >> 8;
    w.Put(b.cl[symbol].bits, b.cl[symbol].length);
    if (kFoldExtra[symbol] != 0) w.Put(f & 0xff, kFoldExtra[symbol]);
  }
}

// The tokens in the block's codes, and the end of the block.
void WriteTokens(const Tokens& t, const BlockCodes& b, size_t row_bytes, BitWriter& w) {
  const Code run_dist = b.dist[t.run_code];
  const Code row_dist = b.dist[t.row_code];
  const uint32_t row_extra =
      row_bytes != 0 ? static_cast<uint32_t>(row_bytes) - kDistanceBase[t.row_code] : 0;
  for (uint32_t token : t.list) {
    if (!IsMatch(token)) {
      w.Put(b.lit[token].bits, b.lit[token].length);
      continue;
    }
    const uint32_t len = token >> 16, distance = token & 0xffff;
    const int lc = kLengthCodeOf[len];
    const Code& c = b.lit[257 + lc];
    w.Put(static_cast<uint32_t>(c.bits) | (len - kLengthBase[lc]) << c.length,
          c.length + kLengthExtra[lc]);
    if (distance == 1) {
      w.Put(run_dist.bits, run_dist.length);
    } else {
      w.Put(static_cast<uint32_t>(row_dist.bits) | row_extra << row_dist.length,
            row_dist.length + kDistanceExtra[t.row_code]);
    }
  }
  w.Put(b.lit[kEndOfBlock].bits, b.lit[kEndOfBlock].length);
}

}  // namespace

void AppendRunDeflate(const DeflateSource& source, size_t size, size_t row_bytes,
                      DeflateMemory* memory, std::string* out) {
  if (row_bytes > 32768) row_bytes = 0;  // beyond deflate's reach
  Tokens tokens{memory->tokens};
  const uint32_t adler = Tokenize(source, size, row_bytes, memory->window, tokens);
  BlockCodes codes;
  BuildBlockCodes(tokens, codes);
  // The stream: zlib header, the block, the checksum.
  out->push_back(0x78);  // deflate, 32 KB window
  out->push_back(0x01);  // fastest, no dictionary: 0x7801 % 31 == 0
  BitWriter w(out);
  WriteBlockHeader(codes, w);
  WriteTokens(tokens, codes, row_bytes, w);
  w.Finish();
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(adler >> shift));
}

}  // namespace tabview
