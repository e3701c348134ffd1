/*
 * Checks how measurements become JSON text, from single numbers and strings up to a complete
 * report. The first two tests call JsonNumber and JsonString directly. The last one builds a fixed
 * set of measurements and a separate list of record stamps, and compares the result character by
 * character, layout included. The summary figures come from ComputeSummaryFigures on the same
 * measurements, so the expected rates depend on that computation too.
 */
#include "core/json_report.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(JsonReportTest, NumbersAreTheShortestTextThatReadsBackTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {3160.0f, "3160"},     {0.054f, "0.054"},         {-99999.0f, "-99999"},
      {0.1f, "0.1"},         {1.0f / 3.0f, "0.33333334"}, {1e-40f, "1e-40"},
      {-0.0f, "-0"},         {3.4028235e38f, "3.4028235e+38"},
      {INFINITY, "null"},    {-INFINITY, "null"},       {NAN, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonNumber(c.value), c.text) << c.value;
    if (std::string(c.text) != "null") {
      // Comparing floats with == treats -0 and 0 as equal, so the sign of "-0" is checked by the
      // text comparison alone.
      EXPECT_EQ(std::strtof(c.text, nullptr), c.value) << c.text;
    }
  }
}

// The byte string is built with an explicit length of 7 because it holds a zero byte, at which a C
// string would end. That zero byte comes out as a space.
TEST(JsonReportTest, StringsAreTheGlyphsWithQuoteAndBackslashEscaped) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("say \"hi\" \\ bye"), "\"say \\\"hi\\\" \\\\ bye\"");
  // Control bytes and PC letters become their code page 437 glyphs.
  EXPECT_EQ(JsonString(std::string("\x1b[2J\n\0\x81", 7)),
            "\"\u2190[2J\u25d9 \u00fc\"");
}

// Samples start at slot 1, so the leading 0 of each series is no sample. The compressed samples
// are 0.5 and 0; the last slot lies beyond the count and must not reach the report.
Measurements Example() {
  Measurements m;
  m.header_lines = {"Run \"3\"", "", "\x81"};
  m.record_count = 10;
  m.compressed_count = 2;
  m.compressed_times = {0.0f, 0.5f, 0.0f, 0.0f};
  m.uncompressed_count = 1;
  m.uncompressed_times = {0.0f, 1.026f, 0.0f, 0.0f};
  m.jitter_span = 4000.0f;
  return m;
}

// The same table's stamps at full resolution: a second record within the
// millisecond of the first, a failed-free turnaround.
stamps::RecordTimes ExampleStamps() {
  const auto r = [](const char* code, int32_t stamp) {
    TimeRecord t;
    t.stamp = stamp;
    // Copies three characters without a terminator, so `code` must have at least three.
    std::memcpy(t.item.data(), code, 3);
    return t;
  };
  // The compressed stamps give 500 ms and then 0 ms, the uncompressed pair gives 1026 ms, and the
  // jitter pair spans 4000 ms.
  return stamps::TimesOfRecords({r("BSI", 1000), r("CSI", 1500), r("CSI", 1500), r("BSC", 2000),
                                 r("CSC", 3026), r("BJI", 100), r("EJI", 4100)});
}

TEST(JsonReportTest, TheWholeDocument) {
  // The two kinds of rate differ for the same samples. From the float times, 1024 bytes in 0.5 s
  // give a peak of 2048, and the sample of 0 s does not change the mean. From the stamps, two
  // records of 1024 bytes in 500 ms give 4096.
  const Measurements m = Example();
  EXPECT_EQ(JsonReport(m, ComputeSummaryFigures(m), ExampleStamps(), {"    7.00  Q\x1b["}),
            "{\n"
            "  \"header\": [\"Run \\\"3\\\"\",\n"
            "             \"\",\n"
            "             \"\u00fc\"],\n"
            "  \"records\": 10,\n"
            "  \"compressed\": {\n"
            "    \"count\": 2,\n"
            "    \"peak_rate\": 2048,\n"
            "    \"mean_rate\": 2048,\n"
            "    \"relative_spread\": 0,\n"
            "    \"times\": [0.5, 0],\n"
            "    \"times_ms\": [500, 0],\n"
            "    \"rate\": 4096\n"
            "  },\n"
            "  \"uncompressed\": {\n"
            "    \"count\": 1,\n"
            "    \"peak_rate\": 998.05066,\n"
            "    \"mean_rate\": 998.05066,\n"
            "    \"relative_spread\": 0.011607956,\n"  // over the compressed count
            "    \"times\": [1.026],\n"
            "    \"times_ms\": [1026],\n"
            "    \"rate\": 998.0506822612085\n"
            "  },\n"
            "  \"jitter_span\": 4000,\n"
            "  \"turnaround\": {\"msec\": 40, \"chars\": 230.4},\n"
            "  \"turnaround_ms\": 40,\n"
            "  \"unknown_items\": [\"    7.00  Q\u2190[\"]\n"
            "}\n");
  // Without a jitter measurement there is no turnaround.
  Measurements failed = Example();
  failed.jitter_span = 0.0f;
  // The counts are still 2 and 1 here, but without record times `times_ms` is empty and `rate` is
  // null.
  const std::string doc = JsonReport(failed, ComputeSummaryFigures(failed), {}, {});
  EXPECT_NE(doc.find("\"turnaround\": null,\n  \"turnaround_ms\": null,\n  \"unknown_items\": []\n}"),
            std::string::npos)
      << doc;
  // No record timed at full resolution either: no rate, not a made-up one.
  EXPECT_NE(doc.find("\"times_ms\": [],\n    \"rate\": null"), std::string::npos) << doc;
}

}  // namespace
}  // namespace tabview
