#include "core/status.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(StatusTest, ExitCodesAreDistinctPerKindOfFailure) {
  EXPECT_EQ(ExitCodeFor(Status::Ok()), 0);
  EXPECT_NE(ExitCodeFor(Status(StatusCode::kNotATable, "x")),
            ExitCodeFor(Status(StatusCode::kCannotRead, "x")));
}

}  // namespace
}  // namespace tabview
