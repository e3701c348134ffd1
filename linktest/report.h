// linktest report: a report of a campaign folder or of tables.
#pragma once

#include "options.h"

namespace linktest {

// Runs `linktest report` with its options (options.paths, .html, .json,
// .report_arms).  Returns the exit status.
int RunReport(const Options& options);

}  // namespace linktest
