// linktest: measures a modem link and writes the results table tabview
// reads.  See linktest --help and man linktest.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign.h"
#include "campaign_log.h"
#include "campaign_posix.h"
#include "exit_codes.h"
#include "files/posix_files.h"
#include "linktest_app.h"
#include "options.h"
#include "posix_port.h"
#include "posix_services.h"
#include "report.h"
#include "station.h"

int main(int argc, char** argv) {
  using namespace linktest;
  // argv[0] is left out, so the parser sees just the user's arguments.
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "linktest: %s\n%s\n", parsed.error.c_str(), kUsageHint);
    return kExitUsage;
  }
  if (parsed.options.mode == Options::Mode::kHelp || parsed.options.mode == Options::Mode::kVersion) {
    const std::string text = parsed.options.mode == Options::Mode::kHelp
                                 ? HelpText()
                                 : std::string("linktest ") + LINKTEST_VERSION + "\n";
    // Text that could not be written gives a failing status, so a script that redirects help or
    // version to a full disk does not take it for success.
    if (const int error = base::PutStandardOutput(text); error != 0) {
      std::fprintf(stderr, "linktest: cannot write standard output: %s\n", std::strerror(error));
      return kExitTableUnusable;
    }
    return kExitDone;
  }
  // A report returns here, before the stop signals, port opener and other services below are
  // constructed.
  if (parsed.options.mode == Options::Mode::kReport) return RunReport(parsed.options);
  PosixStopSignals signals;
  PosixPortOpener opener;
  PosixClock clock;
  PosixConsole console;
  PosixTableFiles files;
  // Read once before the run, so a campaign or a station taking several calls hands the same time
  // to each of its tables.
  const std::string when = LocalTime("%Y-%m-%d %H:%M");  // the tables' title lines
  AppResult result;
  if (parsed.options.mode == Options::Mode::kCampaign) {
    PosixCampaignStore store;
    KeldroRescue rescue;
    CampaignServices services{opener, clock, signals, console, files, store, rescue,
                              UtcNow, LocalTime("%Y%m%d-%H%M%S"), LINKTEST_VERSION, when};
    // A non-empty summary option shows an existing campaign's summary instead of running one; both
    // take the same services.
    result = parsed.options.summary.empty() ? RunCampaign(parsed.options, services)
                                            : ShowCampaignSummary(parsed.options, services);
  } else if (parsed.options.mode == Options::Mode::kAnswer &&
             (parsed.options.calls > 0 || parsed.options.forever)) {
    AppServices app{opener, clock, signals, console, files, when};
    const std::string log = parsed.options.log;
    // The lambda holds its own copy of the log path and appends one line per call.
    StationServices services{app,
                             [log](const std::string& line) { return AppendLogLine(log, line); },
                             UtcNow};
    result = RunStation(parsed.options, services);
  } else {
    // Sending comes here, and so does answering with neither a call count nor forever set: one
    // session, then the end.
    AppServices services{opener, clock, signals, console, files, when};
    result = RunLinktest(parsed.options, services);
  }
  // This has to come before the raise below, which normally ends the process and would lose the
  // message.
  if (const int error = console.output_error(); error != 0) {
    // The run went on; what standard output lost is told, the status kept.
    std::fprintf(stderr, "linktest: cannot write standard output: %s\n", std::strerror(error));
  }
  // The default action is restored first so that raise really ends the process by that signal. The
  // parent then sees a death by signal, which a shell reports as 128 plus its number: 143 for
  // SIGTERM (15). The return below serves runs that no signal stopped.
  if (result.signal != 0) {
    signal(result.signal, SIG_DFL);
    raise(result.signal);
  }
  return result.exit_status;
}
