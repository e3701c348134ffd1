#include "core/histogram.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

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
  for (int i = 250; i >= 1; --i)
    samples.push_back(static_cast<float>(54.0 * i / 1000.0));
  samples.push_back(0.054f);
  const Histogram h = BuildHistogram(Series(samples), static_cast<int16_t>(samples.size()));
  ASSERT_EQ(h.category_count, 250);
  EXPECT_EQ(h.category_labels[1], " 54");
  EXPECT_EQ(h.category_counts[1], 2.0f);
  EXPECT_EQ(h.category_labels[200], " 10800");
  EXPECT_EQ(h.category_labels[250], " 13500");
  EXPECT_EQ(h.category_counts[250], 1.0f);
}

}  // namespace
}  // namespace tabview
