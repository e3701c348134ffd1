/*
 * Checks that success exits with 0 and that two kinds of failure differ.
 */
#include "core/exit_status.h"

#include <gtest/gtest.h>

namespace tabview {

using base::Status;
using base::StatusCode;
namespace {

TEST(StatusTest, ExitCodesAreDistinctPerKindOfFailure) {
  EXPECT_EQ(ExitCodeFor(Status::Ok()), 0);
  // Only the code matters; the message is ignored.
  EXPECT_NE(ExitCodeFor(Status(StatusCode::kNotATable, "x")),
            ExitCodeFor(Status(StatusCode::kCannotRead, "x")));
}

}  // namespace
}  // namespace tabview
