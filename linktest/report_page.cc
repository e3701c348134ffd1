/*
 * Builds one self-contained HTML page as a single string: heading, description, notes, summary
 * table, figures. ReportPage drives it, adding each piece in reading order. The summary goes
 * through its JSON form first, so SummaryHtml needs only that document, looking each figure up by
 * key and writing its exact value beside the rounded text. Helpers return finished markup and
 * escape the names and texts they are given, so a caller appends their results as they stand. Arm
 * colours are tied to an arm's position in its list, not to its name.
 */
#include "report_page.h"

#include <cmath>
#include <cstdio>

#include "progress.h"
#include "report_palette.h"
#include "report_svg.h"

namespace linktest {
namespace {

using svg::Escape;

// The page's style: A4 print rules, the chart classes, the palette.
constexpr const char* kStyle =
    "body{font:14px/1.4 sans-serif;color:#111;max-width:66em;margin:1em auto;padding:0 1em}"
    "h1{font-size:1.5em;margin:0 0 .3em}h2{font-size:1.15em;margin:1.4em 0 .3em;"
    "border-bottom:1px solid #ccc}"
    "table{border-collapse:collapse;font-size:12px;margin:.4em 0}"
    "th,td{border:1px solid #ccc;padding:2px 5px;vertical-align:top}td.n{text-align:right;"
    "font-variant-numeric:tabular-nums}th{background:#f2f2f2}"
    "td:first-child{white-space:nowrap}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:0 1em;margin:.3em 0}"
    "dt{font-weight:bold}dd{margin:0}"
    "figure{margin:.8em 0}figcaption{font-size:12px;color:#333}"
    "svg{width:100%;height:auto;display:block}"
    "svg text{font:11px sans-serif;fill:#222}svg text.title{font-size:12px}"
    "svg text.note{fill:#777}svg text.ref{font-size:10px}svg text.count{fill:#fff;"
    "font-size:10px;paint-order:stroke;stroke:#333;stroke-width:2px}"
    ".axis line{stroke:#444;stroke-width:1}.axis line.grid{stroke:#e4e4e4}"
    "circle.m{fill-opacity:.55;stroke-width:.8}circle.d{stroke-width:.8}"
    "polyline.l{fill:none;stroke-width:1.2;stroke-opacity:.6}"
    "line.ref{stroke:#111;stroke-width:2}rect.seg{stroke:#fff;stroke-width:.5}"
    ".sw{display:inline-block;width:.9em;height:.9em;vertical-align:-.1em;"
    "background:currentColor;margin-right:.3em}"
    ".notes{color:#8a2a00}"
    "@media print{@page{size:A4;margin:12mm}body{max-width:none;margin:0;font-size:11px}"
    "figure,table,dl{break-inside:avoid;page-break-inside:avoid}"
    "h2{break-after:avoid;page-break-after:avoid}}\n";

// Escapes `text`, so ready-made markup must not pass through here: a "<br>" would show as text.
std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + Escape(text) + "</td>";
}

// The value at "a.b" in `v`, or nullptr.
const json::Value* At(const json::Value& v, const std::string& key) {
  // "handshake_ms.median" has its dot at 12, so "handshake_ms" is looked up first and "median"
  // inside it. For "calls" `dot` is npos, and substr(0, npos) is the whole key.
  const size_t dot = key.find('.');
  const json::Value* first = v.Find(key.substr(0, dot));
  if (!first || dot == std::string::npos) return first;
  return first->Find(key.substr(dot + 1));
}

// One figure's cell: text shown as `how` says, its key and exact value.
std::string FigureCell(const json::Value& arm, const std::string& key, char how) {
  const json::Value* v = At(arm, key);
  // The dash stays when the key is missing or its value is not a number, so a figure without a
  // value is never shown as 0.
  std::string text = "-";
  if (v && v->is_number()) {
    char buffer[48];
    const double x = v->as_number();
    switch (how) {
      case 'i': text = std::to_string(v->as_integer()); break;
      case '%': std::snprintf(buffer, sizeof buffer, "%.0f%%", x); text = buffer; break;
      // Milliseconds shown as seconds: 12000 becomes "12.0", while data-v keeps 12000.
      case 's': std::snprintf(buffer, sizeof buffer, "%.1f", x / 1000.0); text = buffer; break;
      // Rounded to a whole number before grouping, so 10239.6 is grouped as 10240.
      case 'r': text = GroupedNumber(static_cast<int64_t>(std::llround(x))); break;
      default: std::snprintf(buffer, sizeof buffer, "%.1f", x); text = buffer; break;
    }
  }
  // `key` and `text` go in unescaped: the keys are literals in SummaryHtml, and the text is a
  // formatted number or the dash. data-v is written from the JSON value, not from `text`, so
  // rounding for display doesn't touch it.
  return "<td class=\"n\" data-k=\"" + key + "\" data-v=\"" + Escape(v ? json::Write(*v) : "null") +
         "\">" + text + "</td>";
}

// A campaign's facts come from its log. A set of tables has no such log, so only its sources are
// listed, and the arm table names each arm's tables in place of its number and init.
std::string Description(const ReportData& data) {
  const CampaignDescription& d = data.log.description;
  std::string out = "<dl>";
  const auto item = [&](const std::string& term, const std::string& text) {
    out += "<dt>" + Escape(term) + "</dt><dd>" + Escape(text) + "</dd>";
  };
  if (data.campaign) {
    item("folder", data.source);
    item("started", d.started.empty() ? "-" : d.started);
    std::string first, last;
    for (const CallRecord& c : data.log.calls) {
      // Times are compared as text, which gives time order only while they share one fixed-width
      // format. An empty start would sort before all others, so it must not replace a time already
      // found; an empty end is never greater than `last` and needs no such check.
      if (first.empty() || (!c.started.empty() && c.started < first)) first = c.started;
      if (c.ended > last) last = c.ended;
    }
    item("calls ran", data.log.calls.empty() ? "none yet" : first + " to " + last + " (UTC)");
    item("port", d.port + " at " + std::to_string(d.speed) + " bps, flow control " + d.flow);
    item("linktest", d.linktest);
    item("plan", std::to_string(d.calls) + " calls per arm, " + std::to_string(d.records) +
                     " records per transfer, order " + d.order + " (seed " +
                     std::to_string(d.seed) + "), " + std::to_string(d.pause_s) +
                     " s between calls");
    item("init", d.init ? *d.init : "-");
    std::string stats;
    for (const std::string& s : d.stats) stats += (stats.empty() ? "" : ", ") + s;
    item("statistics commands", stats.empty() ? "-" : stats);
    item("time limits", "CONNECT within " + std::to_string(d.connect_timeout_s) +
                            " s, a reply within " + std::to_string(d.timeout_s) + " s");
  } else {
    item("tables", data.source);
  }
  out += "</dl>";
  out += "<table><tr><th>arm</th>";
  out += data.campaign ? "<th>number</th><th>init</th>" : "<th>tables</th>";
  out += "</tr>";
  // `k` picks the colour. SummaryHtml counts its own rows from 0, so an arm has one colour in both
  // tables only while both lists keep the same order.
  for (size_t k = 0; k < d.arms.size(); ++k) {
    const ArmDescription& a = d.arms[k];
    out += "<tr><td>" + ArmSwatch(static_cast<int>(k), a.name) + "</td>";
    if (data.campaign) {
      out += Cell(a.number) + Cell(a.init ? *a.init : "-");
    } else {
      std::string tables;
      // `i` indexes calls and headers alike: the loaders add one headers entry per call, empty for
      // a campaign's. Adding a call without its entry would put later titles beside the wrong
      // tables.
      for (size_t i = 0; i < data.log.calls.size(); ++i) {
        const CallRecord& c = data.log.calls[i];
        if (c.arm != a.name || !c.table) continue;
        tables += (tables.empty() ? "" : "<br>") + Escape(*c.table);
        // The order of the tests matters: the index is checked before the entry is read, and the
        // entry before its first line.
        if (i < data.headers.size() && !data.headers[i].empty() && !data.headers[i][0].empty())
          tables += ": " + Escape(data.headers[i][0]);
      }
      // Built by hand rather than with Cell, since `tables` already holds escaped names and real
      // "<br>" tags.
      out += "<td>" + tables + "</td>";
    }
    out += "</tr>";
  }
  return out + "</table>";
}

}  // namespace

// The colour span closes before the name, so only the swatch takes the arm's colour. `index` must
// not be negative, as the remainder would be negative too and give a class such as "a-1"; an index
// equal to the colour count starts again at "a0".
std::string ArmSwatch(int index, const std::string& name) {
  return "<span class=\"a" + std::to_string(index % kArmColourCount) +
         "\"><span class=\"sw\"></span></span>" + Escape(name);
}


// The two header rows must match the cells added below: four headings span both rows and the
// second row adds eleven, making fifteen columns, the number of cells in each arm's row. A new
// figure needs a change in both places.
std::string SummaryHtml(const json::Value& summary_json) {
  std::string out =
      "<table id=\"summary\"><tr><th rowspan=\"2\">arm</th><th rowspan=\"2\">calls</th>"
      "<th colspan=\"2\">connected</th><th colspan=\"2\">measured</th>"
      "<th colspan=\"2\">handshake s</th><th colspan=\"2\">compressible B/s</th>"
      "<th colspan=\"2\">incompressible B/s</th><th>turnaround ms</th>"
      "<th rowspan=\"2\">retrains</th><th rowspan=\"2\">other outcomes</th></tr>"
      "<tr><th>calls</th><th>%</th><th>calls</th><th>%</th><th>median</th><th>p95</th>"
      "<th>median</th><th>p5</th><th>median</th><th>p5</th><th>median</th></tr>";
  const json::Value* arms = summary_json.Find("arms");
  int index = 0;
  // Without an "arms" list the loop runs over an empty vector, leaving a table of headings alone.
  for (const json::Value& arm : arms ? arms->items() : std::vector<json::Value>{}) {
    const json::Value* name = arm.Find("arm");
    out += "<tr data-arm=\"" + Escape(name ? name->as_string() : "") + "\"><td>" +
           ArmSwatch(index++, name ? name->as_string() : "") + "</td>";
    out += FigureCell(arm, "calls", 'i');
    out += FigureCell(arm, "connected", 'i') + FigureCell(arm, "connected_pct", '%');
    out += FigureCell(arm, "measured", 'i') + FigureCell(arm, "measured_pct", '%');
    // Handshakes show the 95th percentile but rates the 5th: long times and low rates are the poor
    // end of each.
    out += FigureCell(arm, "handshake_ms.median", 's') + FigureCell(arm, "handshake_ms.p95", 's');
    out += FigureCell(arm, "compressible_rate.median", 'r') +
           FigureCell(arm, "compressible_rate.p5", 'r');
    out += FigureCell(arm, "incompressible_rate.median", 'r') +
           FigureCell(arm, "incompressible_rate.p5", 'r');
    // 'f' has no case of its own in FigureCell and takes the default, one decimal.
    out += FigureCell(arm, "turnaround_ms.median", 'f');
    out += FigureCell(arm, "retrains", 'i');
    std::string others;
    if (const json::Value* list = arm.Find("other_outcomes")) {
      for (const json::Value& o : list->items()) {
        others += (others.empty() ? "" : ", ") + o.Find("outcome")->as_string() + " " +
                  std::to_string(o.Find("calls")->as_integer());
      }
    }
    out += Cell(others.empty() ? "-" : others) + "</tr>";
  }
  return out + "</table>";
}

// `summary` must be made from the same `data`, since the figures are drawn from both.
std::string ReportPage(const ReportData& data, const CampaignSummary& summary) {
  // Counts the calls, which LoadTables adds only for tables it could use: three named with one
  // unreadable gives "2 tables" and a note for the third.
  const std::string heading = data.campaign ? "Campaign report: " + data.source
                                            : "Report of " + std::to_string(data.log.calls.size()) +
                                                  " tables";
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
                     Escape(heading) + "</title><style>" + kStyle + PaletteStyle() +
                     "</style></head>\n<body>\n<h1>" + Escape(heading) + "</h1>\n";
  page += Description(data) + "\n";
  if (!data.notes.empty()) {
    page += "<p class=\"notes\">Not shown:</p><ul class=\"notes\">";
    for (const std::string& n : data.notes) page += "<li>" + Escape(n) + "</li>";
    page += "</ul>\n";
  }
  page += "<h2>Summary per arm</h2>\n" + SummaryHtml(SummaryJson(summary)) +
          "\n<p>Percentiles are nearest-rank; rates are whole-transfer rates of the measured "
          "calls; a dash: no value.</p>\n";
  page += FigureSections(data, summary);
  page += "<p>Made by linktest report. Each mark's hover names its call's table: tabview "
          "NAME shows it.</p>\n";
  return page + "</body></html>\n";
}

}  // namespace linktest
