// linktest: measures a modem link and writes the results table tabview
// reads.  See linktest --help and man linktest.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "campaign.h"
#include "campaign_log.h"
#include "campaign_posix.h"
#include "exit_codes.h"
#include "linktest_app.h"
#include "options.h"
#include "posix_port.h"
#include "posix_services.h"
#include "report.h"
#include "station.h"

int main(int argc, char** argv) {
  using namespace linktest;
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "linktest: %s\n%s\n", parsed.error.c_str(), kUsageHint);
    return kExitUsage;
  }
  if (parsed.options.mode == Options::Mode::kHelp) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitDone;
  }
  if (parsed.options.mode == Options::Mode::kVersion) {
    std::printf("linktest %s\n", LINKTEST_VERSION);
    return kExitDone;
  }
  if (parsed.options.mode == Options::Mode::kReport) return RunReport(parsed.options);
  PosixStopSignals signals;
  PosixPortOpener opener;
  PosixClock clock;
  PosixConsole console;
  PosixTableFiles files;
  AppResult result;
  if (parsed.options.mode == Options::Mode::kCampaign) {
    PosixCampaignStore store;
    KeldroRescue rescue;
    CampaignServices services{opener, clock, signals, console, files, store, rescue,
                              UtcNow, LocalStamp(), LINKTEST_VERSION, LocalDateTime()};
    result = parsed.options.summary.empty() ? RunCampaign(parsed.options, services)
                                            : ShowCampaignSummary(parsed.options, services);
  } else if (parsed.options.mode == Options::Mode::kAnswer &&
             (parsed.options.calls > 0 || parsed.options.forever)) {
    AppServices app{opener, clock, signals, console, files, LocalDateTime()};
    const std::string log = parsed.options.log;
    StationServices services{app,
                             [log](const std::string& line) { return AppendLogLine(log, line); },
                             UtcNow};
    result = RunStation(parsed.options, services);
  } else {
    AppServices services{opener, clock, signals, console, files, LocalDateTime()};
    result = RunLinktest(parsed.options, services);
  }
  if (result.signal != 0) {
    signal(result.signal, SIG_DFL);
    raise(result.signal);
  }
  return result.exit_status;
}
