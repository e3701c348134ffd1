// linktest campaign: calls after calls over several arms, each measured by
// the sender's run in process, logged a line per call (campaign_log.h),
// summed up per arm (campaign_summary.h).  The flow is pure logic on the
// services below; docs/campaign.md describes it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "linktest_app.h"
#include "options.h"
#include "results_table.h"
#include "services.h"

namespace linktest {

// The campaign folder and its log.
class CampaignStore {
 public:
  virtual ~CampaignStore() = default;
  // Each failure's message is the whole line, "cannot ... PATH: reason".
  // Makes the folder `dir`, which must not exist; nothing is made on a
  // failure ("cannot make the campaign folder DIR: ...").
  virtual base::Status MakeFolder(const std::string& dir) = 0;
  // Appends `line` and a line end to `path`, durably; with `keep_bytes` >=
  // 0 the file is first cut to that length ("cannot write PATH: ...").
  virtual base::Status Append(const std::string& path, const std::string& line,
                              int64_t keep_bytes) = 0;
  // Puts the whole file into `text` ("cannot read PATH: ...").
  virtual base::Status Read(const std::string& path, std::string* text) = 0;
  // Renames `path` to a free name beside it ("NAME.interrupted", then
  // ".interrupted-2", ...) and sets `moved_to`; on a failure `path` stays
  // ("cannot set PATH aside: ...").
  virtual base::Status SetAside(const std::string& path, std::string* moved_to) = 0;
};

// Brings a modem that would not hang up back to command mode: KELDRO's
// escalation on the open port.  `note` receives its lines.  True when the
// modem answered OK at the end.
class ModemRescue {
 public:
  virtual ~ModemRescue() = default;
  virtual bool BringBack(Port& port, const std::function<void(std::string)>& note) = 0;
};

struct CampaignServices {
  PortOpener& opener;
  Clock& clock;
  StopSignals& signals;
  Console& console;
  TableFiles& tables;
  CampaignStore& store;
  ModemRescue& rescue;
  std::function<std::string()> utc_now;  // "2026-12-25T22:30:00.123Z"
  std::string local_stamp;               // "20261225-223000", for the default folder
  std::string version;
  std::string when;                      // the local date and time, for the titles
};

// linktest campaign PORT --arm ..., and --resume DIR.  Progress and errors
// on the console's error stream, the summary on its standard output.
AppResult RunCampaign(const Options& options, CampaignServices& services);

// linktest campaign --summary DIR [--json].
AppResult ShowCampaignSummary(const Options& options, CampaignServices& services);

}  // namespace linktest
