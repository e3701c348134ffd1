#include "display/run_deflate.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tabview {
namespace {

// The bytes zlib's own inflate gets back from the stream; empty on failure.
std::vector<uint8_t> Inflate(const std::string& stream, size_t size) {
  std::vector<uint8_t> out(size + 1);
  uLongf got = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &got, reinterpret_cast<const Bytef*>(stream.data()),
                 static_cast<uLong>(stream.size())) != Z_OK)
    return {};
  out.resize(got);
  return out;
}

// Streams that zlib reads back to the same bytes, with the same checksum:
// runs, repeated rows, no repeats at all, skewed counts whose plain Huffman
// code would be longer than deflate allows, rows out of deflate's reach.
TEST(RunDeflateTest, ZlibReadsBackEveryKindOfData) {
  std::mt19937 random(11);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t row_bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing", {}, 0});
  cases.push_back({"one byte", {7}, 0});
  cases.push_back({"one long run", std::vector<uint8_t>(100000, 3), 641});
  std::vector<uint8_t> any(70000);
  for (uint8_t& b : any) b = static_cast<uint8_t>(random());
  cases.push_back({"no repeats", any, 0});
  std::vector<uint8_t> rows;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 641; ++x) rows.push_back(static_cast<uint8_t>(x == 0 ? 0 : (x / 37 + y / 100) % 16));
  cases.push_back({"rows repeating the row above", rows, 641});
  std::vector<uint8_t> skewed;
  uint32_t a = 1, b = 1;
  for (int symbol = 0; symbol < 24; ++symbol) {  // Fibonacci counts: depth 23
    for (uint32_t k = 0; k < a; ++k) skewed.push_back(static_cast<uint8_t>(symbol * 2));
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  std::shuffle(skewed.begin(), skewed.end(), random);
  cases.push_back({"skewed counts", skewed, 0});
  cases.push_back({"rows beyond reach", std::vector<uint8_t>(40000 * 3, 9), 40000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string stream = "prefix";
    AppendRunDeflate(c.data.data(), c.data.size(), c.row_bytes, &stream);
    ASSERT_EQ(stream.compare(0, 6, "prefix"), 0);
    EXPECT_EQ(Inflate(stream.substr(6), c.data.size()), c.data);
    EXPECT_EQ(Adler32(c.data.data(), c.data.size()),
              adler32(1, c.data.data(), static_cast<uInt>(c.data.size())));
    const size_t half = c.data.size() / 2;  // in two parts, the second going on from the first
    EXPECT_EQ(Adler32(c.data.data() + half, c.data.size() - half, Adler32(c.data.data(), half)),
              adler32(1, c.data.data(), static_cast<uInt>(c.data.size())));
  }
  // long runs and repeated rows cost next to nothing
  std::string stream;
  AppendRunDeflate(rows.data(), rows.size(), 641, &stream);
  EXPECT_LT(stream.size(), rows.size() / 50);
}

}  // namespace
}  // namespace tabview
