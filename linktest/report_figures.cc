// The report's charts, made from the calls: one mark per call shown, its
// hover naming the call's table and figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "progress.h"
#include "report_page.h"
#include "report_palette.h"
#include "report_svg.h"

namespace linktest {
namespace {

using svg::Escape;

// Rounds to whole bytes per second, so 1896.4 reads "1,896 B/s".
std::string Rate(double v) { return GroupedNumber(static_cast<int64_t>(std::llround(v))) + " B/s"; }

std::string OneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// How a call is named in a hover: its table, else its arm and number.
std::string CallName(const CallRecord& c) {
  // The arm and number are kept even when there is a table.
  const std::string call = c.arm + " call " + std::to_string(c.call);
  return c.table ? *c.table + " (" + call + ")" : call;
}

std::string Figure(const std::string& id, const std::string& heading, const std::string& chart,
                   const std::string& caption) {
  // Heading and caption are escaped here, but `id` and `chart` go in as they are: the id must be
  // plain text and the chart finished markup.
  return "<h2>" + Escape(heading) + "</h2>\n<figure id=\"" + id + "\">" + chart +
         "<figcaption>" + Escape(caption) + "</figcaption></figure>\n";
}

// The arms in the summary's order, each with its colour index.
struct Arms {
  std::vector<std::string> names;
  std::map<std::string, int> colour;
  explicit Arms(const CampaignSummary& s) {
    for (const ArmSummary& a : s.arms) {
      // The index is the arm's place in the summary, wrapped round when there are more arms than
      // colours, so two arms may then share one. names keeps the summary's order without gaps,
      // which Groups relies on when it uses one index for both.
      colour[a.arm] = static_cast<int>(names.size()) % kArmColourCount;
      names.push_back(a.arm);
    }
  }
};

// The arm legend as text, in the arms' colours.
std::string Legend(const Arms& arms) {
  std::string out = "<p class=\"legend\">";
  for (const std::string& name : arms.names) {
    out += ArmSwatch(arms.colour.at(name), name) + " &nbsp; ";
  }
  return out + "</p>";
}

std::string Outcomes(const ReportData& data, const Arms& arms) {
  std::vector<svg::Category> categories;
  // Categories follow the order of kAllOutcomes, because each segment below names its category by
  // its index k in that array.
  for (Outcome o : kAllOutcomes) categories.push_back({OutcomeName(o), "o-" + std::string(OutcomeName(o))});
  std::vector<svg::Column> columns;
  for (const std::string& arm : arms.names) {
    std::map<Outcome, int> counts;
    int total = 0;
    // Both counters go up for each call of the arm, so the total covers every outcome and is the
    // base of the shares.
    for (const CallRecord& c : data.log.calls)
      if (c.arm == arm) ++counts[c.outcome], ++total;
    svg::Column column{arm, {}};
    for (size_t k = 0; k < std::size(kAllOutcomes); ++k) {
      const int n = counts[kAllOutcomes[k]];
      // Outcomes that did not happen get no segment. This also keeps an arm without calls away
      // from the division by a zero total; its column stays empty. One call of three shows as 33%.
      if (n == 0) continue;
      char share[32];
      std::snprintf(share, sizeof share, "%.0f%%", 100.0 * n / total);
      column.segments.push_back({static_cast<int>(k), n,
                                 arm + ": " + OutcomeName(kAllOutcomes[k]) + ", " +
                                     std::to_string(n) + " of " + std::to_string(total) +
                                     " calls (" + share + ")"});
    }
    columns.push_back(column);
  }
  return Figure("outcomes", "Outcomes per arm",
                svg::StackedColumns(columns, categories, "calls"),
                "Each column is one arm's calls, stacked by outcome (measured at the bottom).");
}

// The groups of a strip chart: per arm, the value `pick` gives for each
// call that has one (in call order), with the summary's marks.
template <typename Pick, typename Refs>
std::vector<svg::StripGroup> Groups(const ReportData& data, const Arms& arms,
                                    const CampaignSummary& summary, Pick pick, Refs refs) {
  // Gives one group per arm, also when no call of the arm has a value. `pick` returns a call's
  // value and fills in its hover text, or returns nothing to leave the call out. `refs` adds the
  // marks from the arm's summary.
  std::vector<svg::StripGroup> groups;
  for (size_t k = 0; k < arms.names.size(); ++k) {
    svg::StripGroup g;
    g.name = arms.names[k];
    g.colour = arms.colour.at(g.name);
    for (const CallRecord& c : data.log.calls) {
      if (c.arm != g.name) continue;
      std::string title;
      if (const std::optional<double> v = pick(c, &title)) g.points.push_back({0, *v, title});
    }
    // Index k means the same arm here as in arms.names, because Arms copied the names in this
    // order.
    refs(summary.arms[k], &g.references);
    groups.push_back(std::move(g));
  }
  return groups;
}

void AddRef(std::vector<svg::Reference>* refs, const char* label, const std::optional<double>& v,
            double scale = 1) {
  // A figure the summary does not have draws no mark. `scale` brings the mark into the chart's
  // unit: the handshake chart passes 0.001 to turn milliseconds into seconds.
  if (v) refs->push_back({label, *v * scale});
}

std::string Handshakes(const ReportData& data, const Arms& arms, const CampaignSummary& s) {
  const auto pick = [](const CallRecord& c, std::string* title) -> std::optional<double> {
    // Only the handshake time matters here, not the outcome, so a call that failed later still has
    // its dot; the hover gives its outcome.
    if (!c.handshake_ms) return std::nullopt;
    *title = CallName(c) + ": handshake " + OneDecimal(*c.handshake_ms / 1000.0) + " s, " +
             (c.connect ? *c.connect : "no CONNECT") + ", " + OutcomeName(c.outcome);
    return *c.handshake_ms / 1000.0;
  };
  const auto refs = [](const ArmSummary& a, std::vector<svg::Reference>* r) {
    AddRef(r, "median", a.handshake_median_ms, 0.001);
    AddRef(r, "p95", a.handshake_p95_ms, 0.001);
  };
  return Figure("handshake", "Handshake times per arm",
                svg::StripChart(Groups(data, arms, s, pick, refs), "handshake (s)", "no CONNECT"),
                "One dot per call that had a handshake time (dial command sent to CONNECT); "
                "bars mark the median and the 95th percentile.");
}

std::string RateStrip(const ReportData& data, const Arms& arms, const CampaignSummary& s,
                      bool compressible) {
  const char* word = compressible ? "compressible" : "incompressible";
  const auto pick = [&](const CallRecord& c, std::string* title) -> std::optional<double> {
    const std::optional<TransferRates>& r = compressible ? c.compressible : c.incompressible;
    // A call that was not measured is left out even if it holds a rate for this transfer, so a
    // partly failed run puts no dot among the measured ones.
    if (c.outcome != Outcome::kMeasured || !r) return std::nullopt;
    *title = CallName(c) + ": " + word + " " + Rate(r->rate) + " (mean of records " +
             Rate(r->mean_rate) + "), " + (c.connect ? *c.connect : "");
    return r->rate;
  };
  const auto refs = [&](const ArmSummary& a, std::vector<svg::Reference>* r) {
    AddRef(r, "median", compressible ? a.compressible_median : a.incompressible_median);
    // For a rate the slow end is the low one, hence the 5th percentile here where the handshake
    // chart marks the 95th.
    AddRef(r, "p5", compressible ? a.compressible_p5 : a.incompressible_p5);
  };
  return Figure(std::string("rate-") + word,
                std::string(compressible ? "Compressible" : "Incompressible") +
                    " transfer rate per call",
                svg::StripChart(Groups(data, arms, s, pick, refs), std::string(word) + " rate (B/s)",
                                "no measured call"),
                "One dot per measured call: the whole-transfer rate; bars mark the median and "
                "the 5th percentile.");
}

std::string OverTime(const ReportData& data, const Arms& arms, bool compressible) {
  const char* word = compressible ? "compressible" : "incompressible";
  // The zero of the time axis is the campaign's start or the earliest call's, whichever comes
  // first, so no point falls left of it. If the campaign's start cannot be parsed, the calls alone
  // set it.
  std::optional<int64_t> origin = ParseUtcMs(data.log.description.started);
  std::vector<std::optional<int64_t>> starts;  // each call's, in the log's order
  for (const CallRecord& c : data.log.calls) {
    starts.push_back(ParseUtcMs(c.started));
    const std::optional<int64_t>& t = starts.back();
    if (t && (!origin || *t < *origin)) origin = t;
  }
  double last = 0;
  // `origin` holds a value whenever some call's time does, since the loop above set it, so reading
  // it is valid here.
  for (const std::optional<int64_t>& t : starts)
    if (t) last = std::max(last, (*t - *origin) / 60000.0);
  // The unit comes from all calls with a start time, measured or not, so the compressible and
  // incompressible charts get the same axis unit. A last call 240 minutes in switches to hours and
  // lands at 4.0; one at 180 minutes exactly stays in minutes.
  const bool hours = last > 180;
  std::vector<svg::Series> series;
  // Each arm gets a series even if it stays empty, in the same order and colours as the legend.
  for (const std::string& arm : arms.names) series.push_back({arm, arms.colour.at(arm), {}, ""});
  for (size_t k = 0; k < data.log.calls.size(); ++k) {
    const CallRecord& c = data.log.calls[k];
    const std::optional<TransferRates>& r = compressible ? c.compressible : c.incompressible;
    const std::optional<int64_t>& t = starts[k];
    // A point needs a measured call, a rate for this transfer and a start time that parsed;
    // `starts` runs parallel to the log's calls.
    if (c.outcome != Outcome::kMeasured || !r || !t) continue;
    const double x = (*t - *origin) / (hours ? 3600000.0 : 60000.0);
    for (svg::Series& s : series) {
      if (s.name == c.arm)
        s.points.push_back({x, r->rate, CallName(c) + ", " + c.started + ": " + word + " " + Rate(r->rate)});
    }
  }
  return Figure(std::string("time-") + word,
                std::string(compressible ? "Compressible" : "Incompressible") +
                    " rate over the campaign",
                svg::Scatter(series, std::string(hours ? "hours" : "minutes") + " since the start",
                             std::string(word) + " rate (B/s)") +
                    Legend(arms),
                "Every measured call at its start time, arms in their colours: a drift over the "
                "day shows as a slope.");
}

std::string Turnarounds(const ReportData& data, const Arms& arms, const CampaignSummary& s) {
  const auto pick = [](const CallRecord& c, std::string* title) -> std::optional<double> {
    // As with handshakes, the outcome is not asked for: any call with a turnaround time gets a
    // dot.
    if (!c.turnaround_ms) return std::nullopt;
    *title = CallName(c) + ": turnaround " + OneDecimal(*c.turnaround_ms) + " ms";
    return *c.turnaround_ms;
  };
  const auto refs = [](const ArmSummary& a, std::vector<svg::Reference>* r) {
    AddRef(r, "median", a.turnaround_median_ms);
  };
  return Figure("turnaround", "Turnaround per arm",
                svg::StripChart(Groups(data, arms, s, pick, refs), "turnaround (ms)", "no turnaround"),
                "One dot per call with a turnaround time (the mean round trip of one byte); the "
                "bar marks the median.");
}

// The first figure of a call's statistics replies that `get` finds.
template <typename Get>
auto FirstStat(const CallRecord& c, Get get) -> decltype(get(ModemStats{})) {
  // `get` must return an optional, which is tested for being set and not for its value, so a
  // reported 0 counts as found and ends the search. Later replies are not looked at, and figures
  // from several replies are never added up.
  for (const StatsReply& r : c.stats)
    if (const auto v = get(r.parsed)) return v;
  return std::nullopt;
}

// True when a statistics reply of call `c` gave a figure (as its log line
// would hold it).
bool HasModemFigures(const CallRecord& c) {
  for (const StatsReply& r : c.stats) {
    // Asking the JSON form for members covers each figure it writes, without a second list of
    // fields to keep in step here.
    if (!StatsJson(r.parsed).members().empty()) return true;
  }
  return false;
}

std::string ModemStatistics(const ReportData& data, const Arms& arms) {
  // Without a single figure in the whole log the section disappears, heading included.
  if (std::none_of(data.log.calls.begin(), data.log.calls.end(), HasModemFigures)) return "";
  std::string table =
      "<table id=\"modem-stats\"><tr><th>arm</th><th>calls with figures</th>"
      "<th>final rate tx, median bps</th><th>final rate rx, median bps</th>"
      "<th>retrains granted (requested)</th><th>SNR median dB</th><th>round trip median ms</th>"
      "<th>blocks resent</th><th>how calls ended</th></tr>";
  std::vector<svg::StripGroup> snr;
  for (const std::string& arm : arms.names) {
    int with = 0;
    std::vector<double> tx, rx, snrs, trips;
    int64_t granted = 0, requested = 0, resent = 0;
    // These flags tell a reported total of 0 from no report at all: the first prints "0", the
    // second "-".
    bool has_granted = false, has_requested = false, has_resent = false;
    std::map<std::string, int> ends;
    svg::StripGroup g{arm, arms.colour.at(arm), {}, {}};
    for (const CallRecord& c : data.log.calls) {
      if (c.arm != arm) continue;
      // Calls without figures are skipped before the count, so `with` can be lower than the arm's
      // number of calls.
      if (!HasModemFigures(c)) continue;
      ++with;
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.tx_rate; })) tx.push_back(*v);
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.rx_rate; })) rx.push_back(*v);
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.round_trip_ms; })) trips.push_back(*v);
      // Counts are summed over the arm's calls, while rates, SNR and round trips are collected for
      // a median.
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.retrains_granted; })) granted += *v, has_granted = true;
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.retrains_requested; })) requested += *v, has_requested = true;
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.blocks_resent; })) resent += *v, has_resent = true;
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.termination; })) ++ends[*v];
      if (auto v = FirstStat(c, [](const ModemStats& s) { return s.snr_db; })) {
        snrs.push_back(*v);
        g.points.push_back({0, *v, CallName(c) + ": SNR " + OneDecimal(*v) + " dB"});
      }
    }
    const auto median = [](const std::vector<double>& v, int decimals) {
      const std::optional<double> m = NearestRank(v, 50);
      // An arm without values for this column shows "-". With 0 decimals the median is rounded and
      // grouped like the rates, otherwise it keeps one decimal.
      if (!m) return std::string("-");
      return decimals == 0 ? GroupedNumber(std::llround(*m)) : OneDecimal(*m);
    };
    std::string how;
    // The map is sorted by reason, so the text comes out in the same order each time, as "reason
    // count" pairs with commas between them.
    for (const auto& [why, n] : ends) how += (how.empty() ? "" : ", ") + why + " " + std::to_string(n);
    // The arm and the reasons are text from outside this function and are escaped; the other cells
    // are numbers or dashes made here. Retrains read "3 (5)" for 3 granted and 5 requested, and
    // the bracket is dropped when no reply gave requests.
    table += "<tr><td>" + Escape(arm) + "</td><td class=\"n\">" + std::to_string(with) +
             "</td><td class=\"n\">" + median(tx, 0) + "</td><td class=\"n\">" + median(rx, 0) +
             "</td><td class=\"n\">" + (has_granted ? std::to_string(granted) : "-") +
             (has_requested ? " (" + std::to_string(requested) + ")" : "") +
             "</td><td class=\"n\">" + median(snrs, 1) + "</td><td class=\"n\">" +
             median(trips, 0) + "</td><td class=\"n\">" + (has_resent ? std::to_string(resent) : "-") +
             "</td><td>" + Escape(how.empty() ? "-" : how) + "</td></tr>";
    if (const auto m = NearestRank(snrs, 50)) g.references.push_back({"median", *m});
    snr.push_back(std::move(g));
  }
  table += "</table>";
  bool any_snr = false;
  // The table stands even when no call gave an SNR; only the chart under it depends on one.
  for (const svg::StripGroup& g : snr) any_snr = any_snr || !g.points.empty();
  std::string out = "<h2>The modems' own statistics</h2>\n" + table +
                    "\n<p>From the statistics replies of each call whose shape is known (the "
                    "first reply holding a figure counts); replies of unknown shape are kept "
                    "whole in the log and not read.</p>\n";
  if (any_snr) {
    out += "<figure id=\"snr\">" + svg::StripChart(snr, "SNR (dB)", "no SNR") +
           "<figcaption>One dot per call whose statistics gave an SNR.</figcaption></figure>\n";
  }
  return out;
}

std::string PerRecord(const ReportData& data, const Arms& arms, bool compressible) {
  const char* word = compressible ? "compressible" : "incompressible";
  std::vector<svg::Series> lines;
  int untimed = 0;
  // times runs parallel to the calls, and the second bound stops the loop if it is shorter. Calls
  // whose table could not be read have no entry and are passed over; the outcome plays no part, so
  // a failed run with timed records still gets its line.
  for (size_t i = 0; i < data.log.calls.size() && i < data.times.size(); ++i) {
    const CallRecord& c = data.log.calls[i];
    if (!data.times[i]) continue;
    const stamps::TransferTimes& t =
        compressible ? data.times[i]->compressible : data.times[i]->incompressible;
    // at() throws for an unknown name, so an arm that is not in the summary falls back to colour
    // 0.
    svg::Series s{c.arm, arms.colour.count(c.arm) ? arms.colour.at(c.arm) : 0, {}, ""};
    for (size_t k = 0; k < t.times_ms.size(); ++k) {
      const int64_t ms = t.times_ms[k];
      // A time of 0 would divide by zero below, so such records are counted for the caption
      // instead of drawn.
      if (ms <= 0) {
        ++untimed;
        continue;
      }
      // 1024 bytes times 1000 ms per second: a record that took 512 ms ran at 2000 bytes per
      // second.
      const double rate = 1024000.0 / static_cast<double>(ms);
      // The x value is the record's own number, counted from 1, so records left out before it do
      // not shift it.
      s.points.push_back({static_cast<double>(k + 1), rate,
                          CallName(c) + " record " + std::to_string(k + 1) + ": " +
                              std::to_string(ms) + " ms, " + Rate(rate)});
    }
    // A run without any drawable record gives no line, but its untimed records stay in the
    // caption's count.
    if (s.points.empty()) continue;
    // The number of records here includes the untimed ones, so it may exceed the points on the
    // line.
    s.title = CallName(c) + ": " + word + ", " + std::to_string(t.times_ms.size()) + " records" +
              (t.rate ? ", whole transfer " + Rate(*t.rate) : "");
    lines.push_back(std::move(s));
  }
  // With nothing to draw the whole figure is left out, and the untimed count with it.
  if (lines.empty()) return "";
  std::string caption =
      "Each line is one run: the rate of each record (1024 bytes over the time from the "
      "table's millisecond stamps), over the record number.";
  if (untimed > 0)
    caption += untimed == 1 ? std::string(" 1 record took under 1 ms and has no rate.")
                            : " " + std::to_string(untimed) + " records took under 1 ms and have no rate.";
  return Figure(std::string("records-") + word,
                std::string(compressible ? "Compressible" : "Incompressible") + " rate per record",
                svg::Lines(lines, "record", std::string(word) + " rate per record (B/s)") +
                    Legend(arms),
                caption);
}

}  // namespace

// Joins the figures in the order the page shows them. One Arms object serves them all, so an arm
// keeps its colour from chart to chart. `summary` must come from the same log as `data`, as the
// marks and the arm names are taken from it. The modem and per-record parts may come back empty
// and then add nothing.
std::string FigureSections(const ReportData& data, const CampaignSummary& summary) {
  const Arms arms(summary);
  std::string out;
  // Calls made by CallOfTable carry no handshake and no start time, so these charts, and the ones
  // over time below, are for campaigns only.
  if (data.campaign) {
    out += Outcomes(data, arms) + Handshakes(data, arms, summary);
  }
  out += RateStrip(data, arms, summary, true) + RateStrip(data, arms, summary, false);
  if (data.campaign) out += OverTime(data, arms, true) + OverTime(data, arms, false);
  out += Turnarounds(data, arms, summary);
  out += ModemStatistics(data, arms);
  out += PerRecord(data, arms, true) + PerRecord(data, arms, false);
  return out;
}

}  // namespace linktest
