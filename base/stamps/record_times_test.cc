#include "stamps/record_times.h"

#include <gtest/gtest.h>

#include <string>

namespace stamps {
namespace {

tabview::TimeRecord R(const char* code, int32_t stamp) {
  tabview::TimeRecord r;
  r.stamp = stamp;
  for (int i = 0; i < 3; ++i) r.item[i] = code[i];
  return r;
}

// A run as linktest stamps it: the times are the stamps' own differences,
// not the 54 ms grid's, and the rate is the one linktest prints.
TEST(RecordTimesTest, FullResolutionTimesRatesAndTurnaround) {
  const RecordTimes t = TimesOfRecords({R("BSI", 1000), R("CSI", 1080), R("CSI", 1161),
                                        R("CSI", 2161), R("ESI", 2161), R("BSC", 2161),
                                        R("CSC", 2170), R("CSC", 2170), R("ESC", 2170),
                                        R("BJI", 3000), R("EJI", 9482), R("XYZ", 5)});
  EXPECT_EQ(t.compressible.times_ms, (std::vector<int64_t>{80, 81, 1000}));
  EXPECT_EQ(t.compressible.stamps, (std::vector<int32_t>{1080, 1161, 2161}));
  ASSERT_TRUE(t.compressible.rate);
  EXPECT_DOUBLE_EQ(*t.compressible.rate, 3 * 1024000.0 / 1161);
  EXPECT_DOUBLE_EQ(*t.compressible.mean_rate, (12800.0 + 1024000.0 / 81 + 1024.0) / 3);
  EXPECT_EQ(t.compressible.untimed, 0);
  // A record within the same millisecond has no rate of its own.
  EXPECT_EQ(t.incompressible.times_ms, (std::vector<int64_t>{9, 0}));
  EXPECT_EQ(t.incompressible.untimed, 1);
  EXPECT_DOUBLE_EQ(*t.incompressible.rate, 2 * 1024000.0 / 9);
  EXPECT_DOUBLE_EQ(*t.incompressible.mean_rate, 1024000.0 / 9);
  EXPECT_DOUBLE_EQ(*t.turnaround_ms, 64.82);
}

TEST(RecordTimesTest, WhatIsNotMeasuredIsNotClaimed) {
  // No records: no rate; a failed turnaround (EJI 0): none; a second BSI
  // starts the transfer again.
  RecordTimes t = TimesOfRecords({R("BSI", 10), R("CSI", 20), R("BSI", 100), R("CSI", 150),
                                  R("BJI", 200), R("EJI", 0)});
  EXPECT_EQ(t.compressible.times_ms, (std::vector<int64_t>{50}));
  EXPECT_FALSE(t.incompressible.rate);
  EXPECT_FALSE(t.incompressible.mean_rate);
  EXPECT_FALSE(t.turnaround_ms);
  // Every record untimed: no rate at all.
  t = TimesOfRecords({R("BSI", 10), R("CSI", 10), R("CSI", 10)});
  EXPECT_FALSE(t.compressible.rate);
  EXPECT_FALSE(t.compressible.mean_rate);
  EXPECT_EQ(t.compressible.untimed, 2);
}

TEST(RecordTimesTest, RecordsOfTableTakeTheLengthsCount) {
  std::string table(tabview::kHeaderSize, ' ');
  tabview::AppendRecord(table, R("BSI", 7));
  tabview::AppendRecord(table, R("CSI", 70000));
  EXPECT_TRUE(RecordsOfTable(table.substr(0, 100)).empty());
  const std::vector<tabview::TimeRecord> all = RecordsOfTable(table);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].stamp, 70000);
  EXPECT_EQ(all[1].code(), "CSI");
  // Cut within the last record: it is still counted, its missing bytes zero.
  const std::vector<tabview::TimeRecord> cut = RecordsOfTable(table.substr(0, table.size() - 2));
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].code(), std::string_view("CS\0", 3));
}

}  // namespace
}  // namespace stamps
