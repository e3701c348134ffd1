/*
 * Checks control, DEL and high bytes; the explicit length of 10 keeps the final NUL in.
 */
#include "text/visible_text.h"

#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(VisibleTextTest, ControlAndHighBytesAreWrittenAsCatShowsThem) {
  EXPECT_EQ(VisibleText(std::string("OK\r\n\x1b[1m\x7f\0", 10)), "OK^M^J^[[1m^?^@");
  EXPECT_EQ(VisibleText("\x80\xe9\xff"), "M-^@M-iM-^?");
}

}  // namespace
}  // namespace base
