/*
 * Checks the pure helpers on small literal inputs, without reading a file.
 */
#include "report_data.h"

#include <gtest/gtest.h>

namespace linktest {
namespace {

TEST(ReportDataTest, UtcTimesOfTheLog) {
  EXPECT_EQ(ParseUtcMs("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(ParseUtcMs("2026-12-25T22:30:00.123Z"), 1798237800123);
  EXPECT_EQ(ParseUtcMs("2000-02-29T12:00:01.5Z"), 951825601500);
  // In turn: too short, empty, a blank for the 'T', month 13, no 'Z', and text after the 'Z'.
  for (const char* bad : {"x", "", "2026-12-25 22:30:00Z", "2026-13-01T00:00:00Z",
                          "2026-12-25T22:30:00.123", "2026-12-25T22:30:00.123Zz"}) {
    EXPECT_FALSE(ParseUtcMs(bad)) << bad;
  }
}

TEST(ReportDataTest, ArmsOfTables) {
  EXPECT_EQ(ArmOfTable("runs/good-001.TAB"), "good-001");
  EXPECT_EQ(ArmOfTable("plain"), "plain");
  ArmTables arm;
  // The comma at the end adds no empty table name.
  EXPECT_TRUE(ParseArmTables("fast=a.tab,b.tab,", &arm).ok());
  EXPECT_EQ(arm.name, "fast");
  EXPECT_EQ(arm.tables, (std::vector<std::string>{"a.tab", "b.tab"}));
  EXPECT_FALSE(ParseArmTables("a.tab", &arm).ok());
  EXPECT_FALSE(ParseArmTables("no good=a.tab", &arm).ok());
  EXPECT_FALSE(ParseArmTables("empty=", &arm).ok());
}

TEST(ReportDataTest, HeaderLinesAreAsciiWithTheirBlanksCut) {
  // Each part fills exactly 80 bytes: 11 + 69, then 10 + 70, then 80 zeros. The bytes 0x81 and
  // 0x01 are not printable and become '?', while the zeros become blanks and are cut.
  std::string table = "Link test  " + std::string(69, ' ') + "CONNECT \x81\x01" +
                      std::string(70, ' ') + std::string(80, '\0');
  EXPECT_EQ(HeaderLinesOf(table), (std::vector<std::string>{"Link test", "CONNECT ??", ""}));
}

}  // namespace
}  // namespace linktest
