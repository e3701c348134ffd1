#include "core/series_statistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tabview {

// The figures were always computed with every step in long double (the x87
// 80-bit format) and every stored value rounded to float.  The steps below
// get the same bits from float and double steps: a float sum or quotient
// taken in extended precision and rounded to float is the float sum or
// quotient itself (64 >= 2 * 24 + 2 bits), and a sum of squares differs only
// where the double sum falls exactly halfway between two floats, where the
// careful step takes the extended step instead.  The closing figures stay
// extended.
static_assert(LDBL_MANT_DIG == 64,
              "the figures need the 80-bit extended format for long double");

namespace {

using Wide = long double;

// The bits of a double below float precision, as the low 32 bits hold them.
constexpr uint32_t kBelowFloat = (uint32_t{1} << 29) - 1;
constexpr uint32_t kHalfwayBits = uint32_t{1} << 28;

uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// `squares` + r * r, rounded to 64 bits and then to float, as the extended
// step gives it.  The square of a float is exact in double; when the double
// sum is not halfway between two floats (and in the normal float range) the
// rounding through 53 bits and through 64 bits agree.
inline float AddSquare(float squares, float r) {
  const double t = static_cast<double>(squares) + static_cast<double>(r) * r;
  const uint64_t bits = BitsOf(t);
  const uint64_t exponent = (bits >> 52) & 0x7ff;
  if ((static_cast<uint32_t>(bits) & kBelowFloat) == kHalfwayBits ||
      exponent < 1023 - 125 || exponent > 1023 + 127) [[unlikely]]
    return static_cast<float>(Wide{squares} + Wide{r} * r);
  return static_cast<float>(t);
}

struct Sums {
  float peak = -99999.0f;
  float sum = 0.0f;
  float squares = 0.0f;
  int used = 0;  // samples that entered the sums; none before the first rate

  void Add(float r) {
    ++used;
    sum = sum + r;
    squares = AddSquare(squares, r);
    if (r > peak) peak = r;
  }
};

// One sample, the careful way: a rate, or for a zero sample (too fast to
// time) the best rate so far; before any rate is known a zero sample is
// left out.
inline void Step(Sums& s, float x) {
  if (x != 0.0f) {
    s.Add(1024.0f / x);
  } else if (s.used != 0) {
    s.Add(s.peak);
  }
}

void Steps(Sums& s, const float* x, int count) {
  for (int k = 0; k < count; ++k) Step(s, x[k]);
}

// The fast steps take a block of samples at a time.  While the sum of
// squares stays in one binade [2^E, 2^(E+1)), the float grid there is
// 2^(E-23), and a double biased by 2^(E+29) has exactly that grid: adding
// r * r to the biased sum rounds the exact sum of squares to float in one
// double addition (ties to even on the same last bit), a chain of one
// addition a sample.  That is the careful step's result wherever the
// careful double sum is not halfway between two floats, which is checked
// for every sample afterwards, as is that the sum stayed in its binade.
// A block that fails a check or starts outside the normal float range is
// taken again the careful way; so is one with a zero sample, whose infinite
// rate and square fail the binade check.
constexpr int kBlock = 32;

struct Block {
  bool fast = false;
  double bias = 0.0;   // 2^(E+29)
  double bound = 0.0;  // bias + 2^(E+1): the biased sum must stay below
  float peak = 0.0f;   // the largest rate
  float rate[kBlock];
  double square[kBlock];
  double before[kBlock];  // the biased sum before each step
};

// A double of the value 2^e, for e in the normal range.
double PowerOfTwo(int e) {
  const uint64_t bits = static_cast<uint64_t>(1023 + e) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Four floats at a time, for the divisions and squares of a block.
typedef float Floats4 __attribute__((vector_size(16)));

// Fills `b` for the samples x[0, kBlock) of `s`; b.fast tells whether the
// fast steps may take them.
void Prepare(const Sums& s, const float* x, Block& b) {
  uint32_t bits;
  std::memcpy(&bits, &s.squares, sizeof bits);
  const int e = static_cast<int>(bits >> 23) - 127;  // squares in [2^e, 2^(e+1)) if normal
  Floats4 top = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};
  for (int k = 0; k < kBlock; k += 4) {
    Floats4 v;
    std::memcpy(&v, x + k, sizeof v);
    const Floats4 rate = 1024.0f / v;
    top = rate > top ? rate : top;
    std::memcpy(b.rate + k, &rate, sizeof rate);
  }
  b.peak = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
  for (int k = 0; k < kBlock; ++k)
    b.square[k] = static_cast<double>(b.rate[k]) * static_cast<double>(b.rate[k]);
  // A largest rate of 0 or -0 would make the order of equal rates matter.
  b.fast = s.used != 0 && e >= -125 && e <= 126 && b.peak != 0.0f;
  b.bias = b.fast ? PowerOfTwo(e + 29) : 0.0;
  b.bound = b.fast ? b.bias + PowerOfTwo(e + 1) : 0.0;
}

// True when the biased sums of a fast block give the careful results: the
// last (the largest: the squares never shrink) stayed in the binade, and no
// careful double sum fell halfway between two floats.
bool Checked(const Block& b, double last) {
  if (!(last < b.bound)) return false;  // a NaN fails too
  uint32_t halfway = 0;
  for (int k = 0; k < kBlock; ++k) {
    const double careful = (b.before[k] - b.bias) + b.square[k];
    halfway |= (static_cast<uint32_t>(BitsOf(careful)) & kBelowFloat) == kHalfwayBits;
  }
  return halfway == 0;
}

// Takes the samples x[j][0, count) into sums[j] for each of the N series,
// side by side so that their chains of additions overlap.
template <int N>
void AddSamples(Sums (&sums)[N], const float* const (&x)[N], int count) {
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    Block blocks[N];
    float sum[N];
    double biased[N];
    for (int j = 0; j < N; ++j) {
      Prepare(sums[j], x[j] + i, blocks[j]);
      sum[j] = sums[j].sum;
      biased[j] = blocks[j].bias + static_cast<double>(sums[j].squares);
    }
#pragma GCC unroll 4
    for (int k = 0; k < kBlock; ++k) {
      for (int j = 0; j < N; ++j) {
        sum[j] = sum[j] + blocks[j].rate[k];
        blocks[j].before[k] = biased[j];
        biased[j] = biased[j] + blocks[j].square[k];
      }
    }
    for (int j = 0; j < N; ++j) {
      if (blocks[j].fast && Checked(blocks[j], biased[j])) {
        sums[j].sum = sum[j];
        if (blocks[j].peak > sums[j].peak) sums[j].peak = blocks[j].peak;
        sums[j].squares = static_cast<float>(biased[j] - blocks[j].bias);
        sums[j].used += kBlock;
      } else {
        Steps(sums[j], x[j] + i, kBlock);
      }
    }
  }
  for (int j = 0; j < N; ++j) Steps(sums[j], x[j] + i, count - i);
}

// Slots 1..n of `series` the vector holds.
int Held(const std::vector<float>& series, int16_t n) {
  return std::max(0, std::min<int>(n, static_cast<int>(series.size()) - 1));
}

// Slots held..n-1 that the series does not hold: zero samples.
void AddZeros(Sums& s, int count) {
  for (int k = 0; k < count; ++k) Step(s, 0.0f);
}

SeriesFigures Figures(const Sums& s) {
  SeriesFigures f;
  f.peak_rate = s.peak;
  const int used = s.used;
  if (used == 0) return f;  // mean 0, spread 0
  const float mean = static_cast<float>(Wide{s.sum} / used);
  f.mean_rate = mean;
  if (used < 2 || mean == 0.0f) return f;  // spread 0
  const Wide under_root = (Wide{s.squares} - Wide{mean} * s.sum) / (used - 1);
  if (!(under_root > 0.0L)) return f;  // rounding below zero: spread 0
  const float deviation = static_cast<float>(std::sqrt(under_root));
  const float spread = static_cast<float>(Wide{deviation} / mean * 100.0L);
  if (std::isfinite(spread)) f.relative_spread = spread;
  return f;
}

}  // namespace

SeriesFigures SeriesStatistics(const std::vector<float>& series, int16_t n) {
  Sums s[1];
  const int held = Held(series, n);
  AddSamples<1>(s, {series.data() + 1}, held);
  AddZeros(s[0], n - held);
  return Figures(s[0]);
}

std::array<SeriesFigures, 2> SeriesStatisticsOfBoth(const std::vector<float>& a,
                                                    const std::vector<float>& b, int16_t n) {
  Sums both[2];
  const int held_a = Held(a, n), held_b = Held(b, n);
  const int common = std::min(held_a, held_b);
  AddSamples<2>(both, {a.data() + 1, b.data() + 1}, common);
  Sums rest_a[1] = {both[0]}, rest_b[1] = {both[1]};
  AddSamples<1>(rest_a, {a.data() + 1 + common}, held_a - common);
  AddSamples<1>(rest_b, {b.data() + 1 + common}, held_b - common);
  AddZeros(rest_a[0], n - held_a);
  AddZeros(rest_b[0], n - held_b);
  return {Figures(rest_a[0]), Figures(rest_b[0])};
}

}  // namespace tabview
