/*
 * Checks a failed Status built from ENOSPC down to its full text, which relies on the English
 * wording strerror gives on Linux.
 */
#include "status/status.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(StatusTest, ErrnoBecomesOneLineOfWhatAndWhy) {
  const Status s = ErrnoStatus(StatusCode::kCannotWrite, "x.tab: cannot write", ENOSPC);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), StatusCode::kCannotWrite);
  EXPECT_EQ(s.message(), "x.tab: cannot write: No space left on device");
  EXPECT_TRUE(Status::Ok().ok());
}

}  // namespace
}  // namespace base
