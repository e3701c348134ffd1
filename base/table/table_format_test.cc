/*
 * Pins the table layout from both sides: the count derived from a file's length, and the bytes
 * AppendRecord writes and RecordAt reads back. The tables are built in memory behind a blank
 * 240-byte header, which RecordAt skips without looking at it.
 */
#include "table/table_format.h"

#include <gtest/gtest.h>


namespace tabview {
namespace {

TEST(RecordCountTest, RoundsToNearestWithTiesToEven) {
  // The last two lengths bracket the limit: 262379 gives 32767.375 and rounds down, while 262380
  // gives 32767.5 and the tie goes to the even 32768, one above kMaxRecordCount.
  const struct { int64_t length, count; } cases[] = {
      {240, 0},   {241, 0},  {243, 0},  {244, 0},  // r = 4, q = 0 even
      {245, 1},   {246, 1},  {247, 1},  {248, 1},
      {252, 2},                                     // r = 4, q = 1 odd
      {260, 2},                                     // r = 4, q = 2 even
      {236, 0},   {235, -1}, {229, -1}, {228, -2},  // shorter than a header
      {0, -30},   {262379, 32767},      {262380, 32768},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecordCountForLength(c.length), c.count) << "length " << c.length;
}

TEST(RecordAtTest, ReadsLittleEndianAndZeroFillsAPartRecord) {
  std::string table(kHeaderSize, ' ');
  AppendRecord(table, TimeRecord{-2, {'C', 'S', 'I', ' '}});
  AppendRecord(table, TimeRecord{0x01020304, {'E', 'J', 'I', 'x'}});
  TimeRecord r = RecordAt(table, 0);
  EXPECT_EQ(r.stamp, -2);
  EXPECT_EQ(std::string(r.item.data(), 4), "CSI ");
  EXPECT_EQ(RecordAt(table, 1).stamp, 0x01020304);

  // 245 bytes: a stamp and one item byte of record 0, nothing of record 1.
  const std::string part = table.substr(0, 245);
  r = RecordAt(part, 0);
  EXPECT_EQ(r.stamp, -2);
  EXPECT_EQ(std::string(r.item.data(), 4), std::string("C\0\0\0", 4));
  // Record 1 would start at byte 248, beyond the 245 held, so nothing is copied and the zeros
  // stay.
  r = RecordAt(part, 1);
  EXPECT_EQ(r.stamp, 0);
  EXPECT_EQ(std::string(r.item.data(), 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace tabview

namespace tabview {
namespace {

TEST(AppendRecordTest, WritesWhatRecordAtReads) {
  std::string table(kHeaderSize, ' ');
  for (const int32_t stamp : {0, 1, -2, 0x01020304, INT32_MIN, INT32_MAX}) {
    TimeRecord record;
    record.stamp = stamp;
    std::memcpy(record.item.data(), "CSC ", 4);
    AppendRecord(table, record);
  }
  ASSERT_EQ(table.size(), static_cast<size_t>(kHeaderSize + 6 * kRecordSize));
  // Record 3 holds 0x01020304, so its low byte comes first; a round trip alone would not fix the
  // byte order.
  EXPECT_EQ(table.substr(kHeaderSize + 3 * kRecordSize, 4), "\x04\x03\x02\x01");
  int k = 0;
  for (const int32_t stamp : {0, 1, -2, 0x01020304, INT32_MIN, INT32_MAX}) {
    const TimeRecord r = RecordAt(table, k++);
    EXPECT_EQ(r.stamp, stamp);
    EXPECT_EQ(r.code(), "CSC");
  }
}

}  // namespace
}  // namespace tabview
