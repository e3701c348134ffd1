// The report as one HTML page: the description, the per-arm summary as a
// table of text, and the charts as inline SVG.  The page needs nothing
// outside itself: no script, no style sheet, font or picture from
// elsewhere, no address at all; it prints on A4.
#pragma once

#include <string>

#include "campaign_summary.h"
#include "report_data.h"

namespace linktest {

// The whole page for `data` and its summary.
std::string ReportPage(const ReportData& data, const CampaignSummary& summary);

// The summary as an HTML table: one row per arm, each figure's cell
// holding its text and, in data-k / data-v, its key in the summary's JSON
// document and that document's value ("handshake_ms.median", "12000").
std::string SummaryHtml(const json::Value& summary_json);

// Arm number `index`'s colour swatch (its colour class, the palette's
// colours over again past the last) and its name, escaped.
std::string ArmSwatch(int index, const std::string& name);

// The page's figures (report_figures.cc): each a <figure> with an id,
// one mark (class "m") per call it shows.
std::string FigureSections(const ReportData& data, const CampaignSummary& summary);

}  // namespace linktest
