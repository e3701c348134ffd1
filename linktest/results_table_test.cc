/*
 * Checks the header lines and the finished table byte by byte, since their fixed widths and
 * offsets are what a reader of the table relies on.
 */
#include "results_table.h"

#include <gtest/gtest.h>

namespace linktest {
namespace {

TEST(ResultsTableTest, HeaderLinesSayWhatWasRun) {
  // 26 characters of text and 54 spaces make 80.
  EXPECT_EQ(TitleLine("", "2024-05-01 14:03"), "Link test 2024-05-01 14:03" + std::string(54, ' '));
  // The two UTF-8 bytes of the accented letter become one byte of code page 437.
  EXPECT_EQ(TitleLine("Run \xC3\xA9", "x").substr(0, 6), "Run \x82 ");
  EXPECT_EQ(LinkLine("CONNECT 2400/ARQ", 19200, true).substr(0, 45),
            "CONNECT 2400/ARQ, DTE 19200 bps, RTS/CTS     ");
  EXPECT_EQ(LinkLine("", 9600, false).substr(0, 43), "direct link, DTE 9600 bps, no flow control ");
  EXPECT_EQ(DataLine(32, 7).substr(0, 66),
            "32 compressible + 32 incompressible records of 1024 bytes, seed 7 ");
  // A title that is too long must be cut, and the largest count and seed must still fit.
  for (const std::string& line : {TitleLine(std::string(200, 'x'), ""), LinkLine("", 2400, true),
                                  DataLine(16380, 4294967295u)}) {
    EXPECT_EQ(line.size(), 80u);
  }
}

TEST(ResultsTableTest, TheTableIsTheHeaderThenEachRecordInOrder) {
  StampLog log;
  log.Add("BSI", 1);
  log.Add("CSI", 1026);
  log.Add("EJI", 0);
  const HeaderLines lines = {TitleLine("t", ""), LinkLine("", 2400, true), DataLine(1, 1)};
  const std::string table = BuildTable(lines, log.records());
  // Three lines of 80 bytes, then three records of 8: 264 in all.
  ASSERT_EQ(table.size(), 240u + 3 * 8);
  EXPECT_EQ(table.substr(0, 80), lines[0]);
  EXPECT_EQ(table.substr(160, 80), lines[2]);
  EXPECT_EQ(tabview::RecordCountForLength(static_cast<int64_t>(table.size())), 3);
  EXPECT_EQ(tabview::RecordAt(table, 1).stamp, 1026);
  EXPECT_EQ(tabview::RecordAt(table, 1).code(), "CSI");
  EXPECT_EQ(tabview::RecordAt(table, 2).stamp, 0);
  // The code follows the record's four-byte stamp and is filled up with a space.
  EXPECT_EQ(table.substr(240 + 4, 4), "BSI ");
}

TEST(ResultsTableTest, TheLargestCountFitsTheFormat) {
  EXPECT_EQ(kMaxRecordsPerTransfer, 16380);
  // 2 * 16380 + 6 is 32766 records.
  EXPECT_LE(2 * kMaxRecordsPerTransfer + 6, tabview::kMaxRecordCount);
}

}  // namespace
}  // namespace linktest
