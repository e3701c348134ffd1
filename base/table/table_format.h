// The results table: three 80-byte header lines, then 8-byte records of a
// little-endian signed 32-bit stamp (milliseconds) and a 4-byte item whose
// first three characters are the item code.
//
//   offset 0    80 bytes  header line 1 (the identifier in a saved table)
//   offset 80   80 bytes  header line 2
//   offset 160  80 bytes  header line 3
//   offset 240 + 8k       record k: int32 stamp, char item[4]
//
// There is no signature or checksum.  The record count is
// (length - 240) / 8 rounded to nearest, ties to even; a record the count
// takes in but the file holds only in part reads its missing bytes as zero.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tabview {

inline constexpr int kHeaderLineLength = 80;
inline constexpr int kHeaderLineCount = 3;
inline constexpr int kHeaderSize = kHeaderLineLength * kHeaderLineCount;  // 240
inline constexpr int kRecordSize = 8;
inline constexpr int kMaxRecordCount = 32767;
inline constexpr int64_t kMaxTableLength = 262379;  // longest length whose count fits

struct TimeRecord {
  int32_t stamp = 0;
  std::array<char, 4> item{};
  std::string_view code() const { return std::string_view(item.data(), 3); }
};

// Record count for a file of `length` bytes; may be negative or above
// kMaxRecordCount, which the caller refuses.
int64_t RecordCountForLength(int64_t length);

inline int32_t DecodeFixed32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) |
                              (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

inline void EncodeFixed32(int32_t value, unsigned char* p) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Appends `record`'s 8 bytes to `table`.
inline void AppendRecord(std::string& table, const TimeRecord& record) {
  unsigned char raw[kRecordSize];
  EncodeFixed32(record.stamp, raw);
  std::memcpy(raw + 4, record.item.data(), 4);
  table.append(reinterpret_cast<const char*>(raw), kRecordSize);
}

// Record k of a table held in `bytes`; bytes beyond the end read as zero.
inline TimeRecord RecordAt(std::string_view bytes, int64_t k) {
  unsigned char raw[kRecordSize] = {};
  const int64_t start = kHeaderSize + k * kRecordSize;
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (start >= 0 && start < size) {
    const int64_t n = size - start < kRecordSize ? size - start : kRecordSize;
    std::memcpy(raw, bytes.data() + start, static_cast<size_t>(n));
  }
  TimeRecord record;
  record.stamp = DecodeFixed32(raw);
  std::memcpy(record.item.data(), raw + 4, 4);
  return record;
}

}  // namespace tabview
