/*
 * Turns a parsed campaign log into figures for each arm, and those into a table or JSON. Summarize
 * gathers the calls by arm and SummarizeArm computes each arm's counts, shares and percentiles.
 * SummaryTable and SummaryJson only format the result, so both show the same numbers. A figure
 * without data stays an empty optional all the way and becomes "-" or null at the end.
 */
#include "campaign_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "progress.h"

namespace linktest {
namespace {

// Stops at the first reply that has the count, so two replies giving 2 for the same call add 2,
// not 4. A count of 0 is also a value and ends the search.
std::optional<int64_t> FirstGranted(const CallRecord& call) {
  for (const StatsReply& s : call.stats) {
    if (s.parsed.retrains_granted) return s.parsed.retrains_granted;
  }
  return std::nullopt;
}

ArmSummary SummarizeArm(const std::string& name, int planned,
                        const std::vector<const CallRecord*>& calls) {
  ArmSummary a;
  a.arm = name;
  a.planned = planned;
  std::vector<double> handshakes, compressible, incompressible, turnarounds;
  std::map<std::string, int> others;
  for (const CallRecord* c : calls) {
    ++a.calls;
    if (IsConnected(c->outcome)) ++a.connected;
    // Rates are taken from measured calls only, whereas handshake and turnaround times below come
    // from each call that has them, whatever its outcome.
    if (c->outcome == Outcome::kMeasured) {
      ++a.measured;
      if (c->compressible) compressible.push_back(c->compressible->rate);
      if (c->incompressible) incompressible.push_back(c->incompressible->rate);
    } else {
      ++others[OutcomeName(c->outcome)];
    }
    if (c->handshake_ms) handshakes.push_back(static_cast<double>(*c->handshake_ms));
    if (c->turnaround_ms) turnarounds.push_back(*c->turnaround_ms);
    if (const auto granted = FirstGranted(*c)) {
      // value_or(0) makes the sum present from the first count on. A sum of 0 thus means that
      // zeros were reported, and an absent one that no call had the figure.
      a.retrains = a.retrains.value_or(0) + *granted;
      ++a.calls_with_retrains;
    }
  }
  // With no calls the shares stay absent instead of dividing by zero. Starting from 100.0 keeps
  // the arithmetic in floating point: 4 of 5 gives 80.0.
  if (a.calls > 0) {
    a.connected_pct = 100.0 * a.connected / a.calls;
    a.measured_pct = 100.0 * a.measured / a.calls;
  }
  // High percentiles show the slow handshakes and low ones the slow transfers, hence p95 here and
  // p5 for the rates.
  a.handshake_median_ms = NearestRank(handshakes, 50);
  a.handshake_p95_ms = NearestRank(handshakes, 95);
  a.compressible_median = NearestRank(compressible, 50);
  a.compressible_p5 = NearestRank(compressible, 5);
  a.incompressible_median = NearestRank(incompressible, 50);
  a.incompressible_p5 = NearestRank(incompressible, 5);
  a.turnaround_median_ms = NearestRank(turnarounds, 50);
  // The map hands over the outcomes sorted by name, and the stable sort keeps that order among
  // equal counts.
  a.other_outcomes.assign(others.begin(), others.end());
  std::stable_sort(a.other_outcomes.begin(), a.other_outcomes.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });
  return a;
}

std::string Fixed(const std::optional<double>& v, int decimals) {
  if (!v) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, *v);
  return text;
}

std::string Rate(const std::optional<double>& v) {
  // Rounds to the nearest whole number, halves away from zero, before grouping: 1100.4 becomes
  // "1,100".
  return v ? GroupedNumber(static_cast<int64_t>(std::llround(*v))) : "-";
}

std::string CountAndShare(int count, const std::optional<double>& pct) {
  return std::to_string(count) + " " + (pct ? Fixed(pct, 0) + "%" : "-");
}

json::Value OrNull(const std::optional<double>& v) { return v ? json::Value(*v) : json::Value(); }

}  // namespace

// The values are taken by copy, so sorting leaves the caller's order as it was.
std::optional<double> NearestRank(std::vector<double> values, double p) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  // A product that should be whole can come out slightly above it: 0.07 * 100 gives a little over
  // 7, which ceil alone would raise to rank 8. Taking off 1e-9 keeps it at 7, while 2.5 still
  // becomes 3.
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * n - 1e-9));
  // Holds the rank inside the list even for a tiny p. The empty list was turned away above, so the
  // upper bound is at least 1.
  rank = std::clamp<size_t>(rank, 1, values.size());
  return values[rank - 1];
}

CampaignSummary Summarize(const CampaignLog& log) {
  std::vector<std::string> names;
  // Described arms come first, so an arm without a finished call still gets its row. Names found
  // only in the calls follow in the order they first appear.
  for (const ArmDescription& arm : log.description.arms) names.push_back(arm.name);
  for (const CallRecord& c : log.calls) {
    if (std::find(names.begin(), names.end(), c.arm) == names.end()) names.push_back(c.arm);
  }
  CampaignSummary summary;
  for (const std::string& name : names) {
    // These pointers refer into log.calls, which stays unchanged while they are in use.
    std::vector<const CallRecord*> calls;
    for (const CallRecord& c : log.calls) {
      if (c.arm == name) calls.push_back(&c);
    }
    summary.arms.push_back(SummarizeArm(name, log.description.calls, calls));
  }
  return summary;
}

std::string SummaryTable(const CampaignSummary& summary) {
  using Row = std::vector<std::string>;
  // Two heading rows of 13 cells each. The empty cells at 5, 7 and 9 in the first are the second
  // halves of the paired columns.
  std::vector<Row> rows = {
      {"arm", "calls", "connected", "measured", "handshake s", "", "compressible B/s", "",
       "incompressible B/s", "", "turnaround", "retrains", "other outcomes"},
      {"", "", "", "", "median", "p95", "median", "p5", "median", "p5", "ms", "", ""}};
  for (const ArmSummary& a : summary.arms) {
    std::string others;
    for (const auto& [name, count] : a.other_outcomes) {
      others += (others.empty() ? "" : ", ") + name + " " + std::to_string(count);
    }
    const auto seconds = [](const std::optional<double>& ms) {
      return ms ? std::optional<double>(*ms / 1000.0) : std::nullopt;
    };
    // The cells must follow the order of the headings, one for each of the 13 columns. Handshake
    // times are turned from milliseconds into seconds here.
    rows.push_back({a.arm, std::to_string(a.calls) + "/" + std::to_string(a.planned),
                    CountAndShare(a.connected, a.connected_pct),
                    CountAndShare(a.measured, a.measured_pct), Fixed(seconds(a.handshake_median_ms), 1),
                    Fixed(seconds(a.handshake_p95_ms), 1), Rate(a.compressible_median),
                    Rate(a.compressible_p5), Rate(a.incompressible_median),
                    Rate(a.incompressible_p5), Fixed(a.turnaround_median_ms, 1),
                    a.retrains ? std::to_string(*a.retrains) : "-", others.empty() ? "-" : others});
  }
  // The pairs of columns under one heading ("median", "p95") share its width.
  std::vector<size_t> width(rows[0].size(), 0);
  for (const Row& r : rows) {
    for (size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], r[i].size());
  }
  for (size_t i : {4u, 6u, 8u}) {
    const size_t need = rows[0][i].size();
    if (width[i] + 2 + width[i + 1] < need) width[i + 1] = need - width[i] - 2;
  }
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      const bool heading_spans = r == 0 && (i == 4 || i == 6 || i == 8);
      // Names, the last column and the first heading row are set to the left. The rest is set to
      // the right so that digits line up.
      const bool left = i == 0 || i + 1 == rows[r].size() || r == 0;
      std::string padded = cell;
      if (heading_spans) {
        // A paired heading takes both columns and the two blanks between them, so widths of 11 and
        // 4 give 17. The extra ++i passes over the empty cell: after column 4 the loop goes on
        // with 6.
        padded.resize(width[i] + 2 + width[i + 1], ' ');
        line += padded + "  ";
        ++i;
        continue;
      }
      if (padded.size() < width[i]) {
        padded = left ? padded + std::string(width[i] - padded.size(), ' ')
                      : std::string(width[i] - padded.size(), ' ') + padded;
      }
      line += padded;
      // Columns stand two blanks apart, which sets them off from the single blank inside a cell
      // such as "4 80%".
      if (i + 1 < rows[r].size()) line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// Each arm gets the same keys, with null for an absent figure, so readers need not test whether a
// key exists. Nested objects are filled before they are handed to their parent.
json::Value SummaryJson(const CampaignSummary& summary) {
  json::Value arms = json::Value::Array();
  for (const ArmSummary& a : summary.arms) {
    json::Value v = json::Value::Object();
    v.Set("arm", a.arm);
    v.Set("planned", a.planned);
    v.Set("calls", a.calls);
    v.Set("connected", a.connected);
    v.Set("connected_pct", OrNull(a.connected_pct));
    v.Set("measured", a.measured);
    v.Set("measured_pct", OrNull(a.measured_pct));
    json::Value hs = json::Value::Object();
    hs.Set("median", OrNull(a.handshake_median_ms));
    hs.Set("p95", OrNull(a.handshake_p95_ms));
    v.Set("handshake_ms", hs);
    json::Value c = json::Value::Object();
    c.Set("median", OrNull(a.compressible_median));
    c.Set("p5", OrNull(a.compressible_p5));
    v.Set("compressible_rate", c);
    json::Value i = json::Value::Object();
    i.Set("median", OrNull(a.incompressible_median));
    i.Set("p5", OrNull(a.incompressible_p5));
    v.Set("incompressible_rate", i);
    json::Value t = json::Value::Object();
    t.Set("median", OrNull(a.turnaround_median_ms));
    v.Set("turnaround_ms", t);
    // Retrains are a whole number, so they do not go through OrNull, which takes a double.
    v.Set("retrains", a.retrains ? json::Value(*a.retrains) : json::Value());
    v.Set("calls_with_retrains", a.calls_with_retrains);
    json::Value others = json::Value::Array();
    for (const auto& [name, count] : a.other_outcomes) {
      json::Value o = json::Value::Object();
      o.Set("outcome", name);
      o.Set("calls", count);
      others.Push(o);
    }
    v.Set("other_outcomes", others);
    arms.Push(v);
  }
  json::Value doc = json::Value::Object();
  doc.Set("arms", arms);
  return doc;
}

}  // namespace linktest
