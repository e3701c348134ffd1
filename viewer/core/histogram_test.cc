/*
 * Checks BuildHistogram in two ways: against small tables of labels and counts written by hand,
 * and against MapReference, a slow version built on a sorted map, over pseudo-random series. The
 * map settles order, counts and labels for ordinary numbers and for the two zeros. NaN has a test
 * with fixed expectations, because it would break the ordering a map depends on.
 */
#include "core/histogram.h"

#include "core/measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "core/number_template.h"

namespace tabview {
namespace {

// Puts a filler in slot 0, which the histogram skips, so that the samples given start at slot 1.
std::vector<float> Series(std::vector<float> samples) {
  samples.insert(samples.begin(), 0.0f);
  return samples;
}

TEST(HistogramTest, DistinctValuesAscendingWithCounts) {
  const struct {
    const char* what;
    std::vector<float> samples;
    int16_t n;
    std::vector<std::string> labels;  // slots 1..
    std::vector<float> counts;
  } cases[] = {
      {"three times", {0.108f, 0.054f, 0.108f, 0.162f, 0.054f, 0.108f}, 6,
       {" 54", " 108", " 162"}, {2, 3, 1}},
      {"equal samples", {0.702f, 0.702f, 0.702f, 0.702f}, 4, {" 702"}, {4}},
      {"slots beyond n", {0.054f, 0.108f, 0.162f}, 2, {" 54", " 108"}, {1, 1}},
      {"whole milliseconds have no point", {1.026f}, 1, {" 1026"}, {1}},
      {"zero samples have a category of their own", {0.054f, 0.0f, 0.054f, 0.0f}, 4,
       {" 0", " 54"}, {2, 2}},
      {"negative samples sort first", {0.054f, -0.054f}, 2, {"-54", " 54"}, {1, 1}},
      {"no samples", {0.054f}, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Histogram h = BuildHistogram(Series(c.samples), c.n);
    ASSERT_EQ(h.category_count, static_cast<int16_t>(c.labels.size()));
    // The cases list slots from 1 on; the empty label and the zero count of slot 0 are added
    // before comparing.
    std::vector<std::string> labels = c.labels;
    labels.insert(labels.begin(), "");
    std::vector<float> counts = c.counts;
    counts.insert(counts.begin(), 0.0f);
    EXPECT_EQ(h.category_labels, labels);
    EXPECT_EQ(h.category_counts, counts);
  }
}

TEST(HistogramTest, GrowsBeyond200Categories) {
  std::vector<float> samples;
  // Pushed in descending order, so that ascending labels can only come from sorting. 250 distinct
  // values also make the 128-slot table double twice, at the 65th and the 129th.
  for (int i = 250; i >= 1; --i)
    samples.push_back(static_cast<float>(54.0 * i / 1000.0));
  // Must be the same float as the last value of the loop, so that category 1 counts two samples
  // and the number of categories stays 250.
  samples.push_back(0.054f);
  const Histogram h = BuildHistogram(Series(samples), static_cast<int16_t>(samples.size()));
  ASSERT_EQ(h.category_count, 250);
  EXPECT_EQ(h.category_labels[1], " 54");
  EXPECT_EQ(h.category_counts[1], 2.0f);
  EXPECT_EQ(h.category_labels[200], " 10800");
  EXPECT_EQ(h.category_labels[250], " 13500");
  EXPECT_EQ(h.category_counts[250], 1.0f);
}

// The histogram the plain way: a sorted map from each value to its count,
// 0 and -0 one value shown as the one that came first.
Histogram MapReference(const std::vector<float>& series, int16_t n) {
  std::map<float, std::pair<float, float>> by_value;  // value -> (first seen, count)
  for (int i = 1; i <= n; ++i) {
    const float x = static_cast<size_t>(i) < series.size() ? series[i] : 0.0f;
    // An existing entry is left untouched, so the value stored beside the count is the first one
    // seen. The map's comparison treats 0 and -0 as equal, hence one entry for both.
    auto [it, fresh] = by_value.try_emplace(x, x, 0.0f);
    it->second.second += 1.0f;
  }
  Histogram h;
  h.category_count = static_cast<int16_t>(by_value.size());
  h.category_labels.emplace_back();
  h.category_counts.push_back(0.0f);
  for (const auto& [value, row] : by_value) {
    h.category_labels.push_back(
        PlainNumberText(static_cast<float>(static_cast<long double>(row.first) * 1000.0L)));
    h.category_counts.push_back(row.second);
  }
  return h;
}

// Categories and their order as the plain way gives them, from a few
// distinct values to every sample its own, with series shorter than n.
TEST(HistogramTest, SameAsTheSortedMap) {
  // A fixed seed: the generator's sequence is set by the standard, so a failure repeats.
  std::mt19937 random(3);
  // 63, 64 and 65 lie around the table's first growth: 64 values fill half of its 128 slots, and
  // one more doubles it.
  for (int distinct : {1, 5, 63, 64, 65, 200, 1000, 40000}) {
    for (int16_t n : {int16_t{1}, int16_t{100}, int16_t{16383}}) {
      // About one series in four is short. With n 100 it has 51 slots, so slots 1 to 50 are held
      // and the other 50 count as zeros; with n 1 it has only slot 0.
      std::vector<float> series(random() % 4 == 0 ? n / 2 + 1 : n + 1);
      for (float& x : series) {
        // The cast comes before the subtraction so that k can be negative: for 200 values it runs
        // from -25 to 174.
        const int k = static_cast<int>(random() % distinct) - distinct / 8;
        // Every fifth k becomes k / 512, such as 5 to 0.009765625; the others go through Quantise
        // like times in milliseconds.
        x = k % 5 == 0 ? std::ldexp(static_cast<float>(k), -9)  // any bits
                       : static_cast<float>(static_cast<double>(Quantise(k * 54)) / 1000.0);
      }
      SCOPED_TRACE(std::to_string(distinct) + " values, n " + std::to_string(n));
      const Histogram got = BuildHistogram(series, n), want = MapReference(series, n);
      ASSERT_EQ(got.category_count, want.category_count);
      EXPECT_EQ(got.category_labels, want.category_labels);
      EXPECT_EQ(got.category_counts, want.category_counts);
    }
  }
}

TEST(HistogramTest, ZeroAndMinusZeroAreOneCategoryShownAsTheFirst) {
  for (const std::vector<float>& samples :
       {std::vector<float>{-0.0f, 0.054f, 0.0f}, std::vector<float>{0.0f, -0.0f, 0.054f}}) {
    const Histogram h = BuildHistogram(Series(samples), 3);
    const Histogram want = MapReference(Series(samples), 3);
    // The label depends on the sign of the zero that came first, so it is taken from the
    // reference, while the counts are the same for both orders.
    EXPECT_EQ(h.category_labels, want.category_labels);
    EXPECT_EQ(h.category_counts, (std::vector<float>{0.0f, 2.0f, 1.0f}));
  }
}

// No table gives a NaN time; where one turns up it stays out of the way of
// the order of the numbers: after them, one category per bit pattern.
TEST(HistogramTest, NaNSamplesComeLast) {
  // One NaN used twice has the same bits both times, so it must form a single category with count
  // 2.
  const float nan = std::nanf("");
  const Histogram h = BuildHistogram(Series({nan, 0.108f, nan, 0.054f}), 4);
  ASSERT_EQ(h.category_count, 3);
  EXPECT_EQ(h.category_labels[1], " 54");
  EXPECT_EQ(h.category_labels[2], " 108");
  EXPECT_EQ(h.category_counts, (std::vector<float>{0.0f, 1.0f, 1.0f, 2.0f}));
}

}  // namespace
}  // namespace tabview
