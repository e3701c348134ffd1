// The figures of each arm of a campaign, from its log: a text table and
// the same as JSON (docs/campaign.md, docs/json.md).
//
// Percentiles are nearest-rank on the sorted values: the p-th percentile
// of n values is the value at rank ceil(p / 100 * n) (from 1); the median
// is the 50th percentile, so of an even count it is the lower middle
// value.  A figure with no value is absent (JSON null, "-" in the table).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "campaign_log.h"
#include "json/json.h"

namespace linktest {

struct ArmSummary {
  std::string arm;
  int planned = 0;    // the campaign's calls per arm
  int calls = 0;      // finished calls in the log
  int connected = 0;  // outcomes after CONNECT
  int measured = 0;
  std::optional<double> connected_pct, measured_pct;  // of calls
  std::optional<double> handshake_median_ms, handshake_p95_ms;
  // Whole-transfer rates of the measured calls, bytes per second.
  std::optional<double> compressible_median, compressible_p5;
  std::optional<double> incompressible_median, incompressible_p5;
  std::optional<double> turnaround_median_ms;
  // Retrains granted, summed over the calls whose statistics had them
  // (the first reply of a call that had the figure counts).
  std::optional<int64_t> retrains;
  int calls_with_retrains = 0;
  // Outcomes other than measured, most frequent first (then by name).
  std::vector<std::pair<std::string, int>> other_outcomes;
};

struct CampaignSummary {
  std::vector<ArmSummary> arms;  // in the description's order
};

// The nearest-rank percentile `p` (0 < p <= 100) of `values` (any order);
// nothing when there are none.
std::optional<double> NearestRank(std::vector<double> values, double p);

CampaignSummary Summarize(const CampaignLog& log);

// One header and one row per arm, columns aligned.
std::string SummaryTable(const CampaignSummary& summary);

// {"arms":[{...}]}, the same figures (docs/json.md).
json::Value SummaryJson(const CampaignSummary& summary);

}  // namespace linktest
