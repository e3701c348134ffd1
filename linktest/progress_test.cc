/*
 * Checks the number and time formats, the whole progress line and the pacing of redraws, with
 * times passed in as plain numbers so that no clock is involved.
 */
#include "progress.h"

#include <gtest/gtest.h>

namespace linktest {
namespace {

TEST(ProgressTest, NumbersAndDurations) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(14400), "14,400");
  EXPECT_EQ(GroupedNumber(-1234567), "-1,234,567");
  EXPECT_EQ(Duration(7400), "0:07");
  EXPECT_EQ(Duration(750000), "12:30");
  EXPECT_EQ(Duration(-1), "--");
}

TEST(ProgressTest, TheLineShowsRecordRateAndTimes) {
  // 1896.4 rounds down to 1,896, while 6500 ms and 10800 ms round up to 0:07 and 0:11.
  Progress p{Phase::kIncompressible, 12, 32, 1896.4, 6500, 10800};
  EXPECT_EQ(ProgressLine(p), "incompressible  record 12 of 32  1,896 bytes/s  elapsed 0:07  left 0:11");
  p.rate = 0;
  p.left_ms = -1;
  EXPECT_EQ(ProgressLine(p), "incompressible  record 12 of 32  -- bytes/s  elapsed 0:07  left --");
  EXPECT_EQ(ProgressLine({Phase::kTurnaround, 40, 100, 0, 1200, -1}),
            "turnaround  probe 40 of 100  elapsed 0:01");
}

TEST(ProgressTest, RedrawnAtMostTenTimesASecondAndAtEachNewPhase) {
  ProgressPacer pacer;
  int drawn = 0;
  // The pacer says yes at 0, 100 and so on up to 900, ten times in 1000 steps.
  for (int64_t t = 0; t < 1000; ++t) drawn += pacer.Due(t, Phase::kCompressible);
  EXPECT_EQ(drawn, 10);
  EXPECT_TRUE(pacer.Due(1001, Phase::kIncompressible));
}

}  // namespace
}  // namespace linktest
