#include "checksum/crc32.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Crc32Test, MatchesTheStandardCheckValue) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("56789", Crc32("1234")), 0xCBF43926u);
  EXPECT_EQ(Crc32("IEND"), 0xAE426082u);  // the PNG end chunk's
}

}  // namespace
}  // namespace base
