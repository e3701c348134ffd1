#include "report.h"

#include <cstdio>

#include "exit_codes.h"

namespace linktest {

// The report is not built yet: this says so.
int RunReport(const Options&) {
  std::fputs("linktest: report: not built yet\n", stderr);
  return kExitPortUnusable;
}

}  // namespace linktest
