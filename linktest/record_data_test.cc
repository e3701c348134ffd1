#include "record_data.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>

#include "frames.h"
#include "sim/lzw/lzw_model.h"

namespace linktest {
namespace {

// Deflate with a window of 2 KB, flushed after each record; bytes out.
class Deflate {
 public:
  explicit Deflate(int window_bits = 11, int level = 6) {
    deflateInit2(&z_, level, Z_DEFLATED, -window_bits, 8, Z_DEFAULT_STRATEGY);
  }
  ~Deflate() { deflateEnd(&z_); }
  size_t Bytes(const std::string& data) {
    std::string out(2 * data.size() + 64, '\0');
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = static_cast<uInt>(data.size());
    z_.next_out = reinterpret_cast<Bytef*>(out.data());
    z_.avail_out = static_cast<uInt>(out.size());
    deflate(&z_, Z_SYNC_FLUSH);
    return out.size() - z_.avail_out;
  }

 private:
  z_stream z_{};
};

TEST(RecordDataTest, TheSeedFixesEveryByte) {
  for (int n : {1, 2, 500}) {
    EXPECT_EQ(CompressibleRecord(7, n), CompressibleRecord(7, n));
    EXPECT_EQ(IncompressibleRecord(7, n), IncompressibleRecord(7, n));
    EXPECT_NE(IncompressibleRecord(7, n), IncompressibleRecord(8, n));
    EXPECT_NE(CompressibleRecord(7, n), CompressibleRecord(8, n));
    EXPECT_EQ(CompressibleRecord(7, n).size(), static_cast<size_t>(kRecordPayload));
    EXPECT_EQ(IncompressibleRecord(7, n).size(), static_cast<size_t>(kRecordPayload));
  }
}

// Text-like: printable ASCII and line ends, at least 4:1 through the
// V.42bis compressor link_sim has over the transfer (once it has seen a few records) and
// through deflate with a 2 KB window for every record.
TEST(RecordDataTest, CompressibleRecordsCompressAtLeastFourToOne) {
  for (uint32_t seed : {1u, 2u, 99999u}) {
    sim::LzwModel lzw;
    Deflate deflate;
    int64_t bits = 0;
    for (int n = 1; n <= 32; ++n) {
      const std::string record = CompressibleRecord(seed, n);
      for (char c : record) {
        EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n');
      }
      const int64_t record_bits = lzw.Bits(record);
      bits += record_bits;
      if (n >= 5) {
        EXPECT_LE(record_bits * 4, kRecordPayload * 8) << "record " << n;
      }
      EXPECT_LE(deflate.Bytes(record) * 4, static_cast<size_t>(kRecordPayload))
          << "seed " << seed << " record " << n;
    }
    EXPECT_LE(bits * 4, 32 * kRecordPayload * 8) << "seed " << seed;
  }
}

// No record repeats another, and no compressor finds anything to take out
// of one record, nor across all of them.
TEST(RecordDataTest, IncompressibleRecordsDoNotCompress) {
  std::set<std::string> seen;
  std::string all;
  sim::LzwModel lzw;
  for (int n = 1; n <= 64; ++n) {
    const std::string record = IncompressibleRecord(3, n);
    EXPECT_TRUE(seen.insert(record).second) << "record " << n;
    all += record;
    Deflate best(15, 9);
    EXPECT_GE(best.Bytes(record), static_cast<size_t>(kRecordPayload));
    EXPECT_GE(lzw.Bits(record), kRecordPayload * 8);
  }
  Deflate whole(15, 9);
  EXPECT_GE(whole.Bytes(all), all.size());
}

}  // namespace
}  // namespace linktest
