#include "report_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace linktest {
namespace {

std::string FixedLog() {
  std::ifstream in(std::string(LINKTEST_TESTDATA) + "/campaign_fixed.jsonl", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The part of `page` from <figure id="ID"> to its end.
std::string FigureOf(const std::string& page, const std::string& id) {
  const size_t at = page.find("<figure id=\"" + id + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</figure>", at) - at);
}

// A campaign with arms of no and of one measured call and an empty arm:
// the page asks for nothing outside itself, each chart has a mark per
// call it can show, and the summary cells carry the summary's figures.
TEST(ReportPageTest, TheFixedCampaignsPage) {
  ReportData data;
  data.campaign = true;
  data.source = "fixed";
  LogRead read = ParseCampaignLog(FixedLog());
  ASSERT_EQ(read.error, "");
  data.log = read.log;
  data.times.resize(data.log.calls.size());
  data.headers.resize(data.log.calls.size());
  const CampaignSummary summary = Summarize(data.log);
  const std::string page = ReportPage(data, summary);

  for (const char* outside : {"http", "://", "<script", "xmlns", "src=", "href=", "url(",
                              "@import", "<link", "<img", "<iframe", "<object", "<embed"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("@media print{@page{size:A4"), std::string::npos);

  int handshakes = 0, measured = 0, turnarounds = 0;
  for (const CallRecord& c : data.log.calls) {
    handshakes += c.handshake_ms.has_value();
    measured += c.outcome == Outcome::kMeasured && c.compressible.has_value();
    turnarounds += c.turnaround_ms.has_value();
  }
  EXPECT_EQ(Count(FigureOf(page, "handshake"), "class=\"m "), static_cast<size_t>(handshakes));
  EXPECT_EQ(Count(FigureOf(page, "rate-compressible"), "class=\"m "), static_cast<size_t>(measured));
  EXPECT_EQ(Count(FigureOf(page, "turnaround"), "class=\"m "), static_cast<size_t>(turnarounds));
  int segments = 0;
  const std::string outcomes = FigureOf(page, "outcomes");
  for (size_t at = 0; (at = outcomes.find("data-n=\"", at)) != std::string::npos;) {
    at += 8;
    segments += std::stoi(outcomes.substr(at));
  }
  EXPECT_EQ(segments, static_cast<int>(data.log.calls.size()));

  // Each summary cell holds the JSON document's value for its key.
  const std::string table = SummaryHtml(SummaryJson(summary));
  EXPECT_NE(page.find(table), std::string::npos);
  const json::Value doc = SummaryJson(summary);
  for (const json::Value& arm : doc.Find("arms")->items()) {
    const std::string row_at = "<tr data-arm=\"" + arm.Find("arm")->as_string() + "\">";
    const size_t row = table.find(row_at);
    ASSERT_NE(row, std::string::npos) << row_at;
    const std::string cells = table.substr(row, table.find("</tr>", row) - row);
    const json::Value* hs = arm.Find("handshake_ms")->Find("median");
    EXPECT_NE(cells.find("data-k=\"handshake_ms.median\" data-v=\"" + json::Write(*hs) + "\""),
              std::string::npos)
        << cells;
    EXPECT_NE(cells.find("data-k=\"calls\" data-v=\"" + json::Write(*arm.Find("calls")) + "\""),
              std::string::npos);
  }
  // A figure with no value shows a dash, not a number.
  EXPECT_NE(table.find("data-v=\"null\">-</td>"), std::string::npos);
}

// A set of tables: each its own arm, the per-record lines one per run.
TEST(ReportPageTest, ASetOfTablesShowsEachRunsRecords) {
  const auto r = [](const char* code, int32_t stamp) {
    tabview::TimeRecord t;
    t.stamp = stamp;
    for (int i = 0; i < 3; ++i) t.item[i] = code[i];
    return t;
  };
  ReportData data;
  data.source = "a.tab b.tab";
  for (const char* name : {"a.tab", "b.tab"}) {
    const stamps::RecordTimes t = stamps::TimesOfRecords(
        {r("BSI", 10), r("CSI", 110), r("CSI", 210), r("CSI", 210), r("BSC", 300), r("CSC", 700),
         r("BJI", 800), r("EJI", 0)});
    data.log.description.arms.push_back({ArmOfTable(name), "", std::nullopt});
    data.log.calls.push_back(CallOfTable(ArmOfTable(name), 1, name, t));
    data.times.push_back(t);
    data.headers.push_back({"Link test", "", ""});
  }
  const std::string page = ReportPage(data, Summarize(data.log));
  EXPECT_EQ(Count(FigureOf(page, "records-compressible"), "<polyline class=\"m "), 2u);
  EXPECT_NE(FigureOf(page, "records-compressible").find("2 records took under 1 ms"),
            std::string::npos);
  EXPECT_EQ(FigureOf(page, "handshake"), "");  // tables hold no dial
  EXPECT_NE(page.find("a.tab (a call 1) record 2: 100 ms, 10,240 B/s"), std::string::npos);
}

}  // namespace
}  // namespace linktest
