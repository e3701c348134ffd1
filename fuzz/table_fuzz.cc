// The whole table: the input is a table file.  Loads it (reports of
// unknown items on a terminal), takes the statistics, the histograms and
// the summary, and runs the viewer on it in text mode and as a JSON
// document.
//
// Invariants: what reaches the terminal is safe text, the "/J" document
// too; a loaded table's
// histograms count every sample once; its summary is five sound lines,
// and the text-mode run ends with that summary.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/viewer_app.h"
#include "core/histogram.h"
#include "core/measurements.h"
#include "core/summary.h"
#include "fuzz_input.h"
#include "memory_stream.h"
#include "output_checks.h"
#include "platform/terminal_text_out.h"
#include "testing/memory_files.h"

namespace {

using fuzz::Require;

void RequireCountsEverySample(const std::vector<float>& series, int16_t n) {
  const tabview::Histogram h = tabview::BuildHistogram(series, n);
  Require(h.category_count >= 0, "negative category count");
  const size_t slots = static_cast<size_t>(h.category_count) + 1;
  Require(h.category_labels.size() >= slots && h.category_counts.size() >= slots,
          "histogram slots missing");
  double sum = 0;
  for (size_t i = 1; i < slots; ++i) {
    Require(h.category_counts[i] >= 1, "empty histogram category");
    Require(!h.category_labels[i].empty(), "histogram category without a label");
    sum += h.category_counts[i];
  }
  Require(sum == (n > 0 ? n : 0), "histogram counts do not sum to the series count");
}

// Runs tabview on the table with `tail` ("fuzz.tab /t" or "fuzz.tab /j");
// returns what the terminal got.
std::string Run(const std::string& bytes, const std::string& tail) {
  tabview::MemoryFiles disk;
  disk.AddFile("FUZZ.TAB", bytes);
  fuzz::MemoryStream screen;
  tabview::TerminalTextOut out(screen.file());
  tabview::StringByteOut document, errors;
  tabview::ViewerEnvironment env{
      disk, out, document, errors,
      [](std::unique_ptr<tabview::Display>*) {
        Require(false, "a display was made in text mode");
        return tabview::Status::Ok();
      },
      [](const std::string&) {
        Require(false, "the save dialogue ran for a named table");
        return tabview::Status::Ok();
      }};
  tabview::RunViewer(tail, env);
  Require(out.Finish(), "text output lost");
  fuzz::RequireTerminalSafe(errors.str(), "error line");
  std::string text = screen.Text();
  // The text screen and the document share standard output.
  return text + document.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  fuzz::MemoryStream report_stream;
  tabview::TerminalTextOut reports(report_stream.file());
  tabview::Measurements m;
  const tabview::Status loaded = tabview::LoadMeasurements("FUZZ.TAB", bytes, reports, &m);
  Require(reports.Finish(), "report output lost");
  const std::string report_text = report_stream.Text();
  fuzz::RequireTerminalSafe(report_text, "unknown-item report");

  std::string summary_utf8;
  if (loaded.ok()) {
    Require(m.compressed_count >= 0 && m.compressed_count <= m.series_capacity &&
                m.uncompressed_count >= 0 && m.uncompressed_count <= m.series_capacity,
            "series counts beyond their capacity");
    RequireCountsEverySample(m.compressed_times, m.compressed_count);
    RequireCountsEverySample(m.uncompressed_times, m.compressed_count);
    RequireCountsEverySample(m.uncompressed_times, m.uncompressed_count);

    fuzz::MemoryStream summary_stream;
    tabview::TerminalTextOut summary_out(summary_stream.file());
    tabview::PrintSummary(summary_out, m, tabview::ComputeSummaryFigures(m));
    Require(summary_out.Finish(), "summary output lost");
    summary_utf8 = summary_stream.Text();
    fuzz::RequireSoundSummary(summary_utf8);
  }

  // The figures as a JSON document: safe text too.
  fuzz::RequireTerminalSafe(Run(bytes, "fuzz.tab /j"), "JSON document");

  const std::string screen = Run(bytes, "fuzz.tab /t");
  fuzz::RequireTerminalSafe(screen, "text screen");
  if (loaded.ok()) {
    Require(screen.size() >= summary_utf8.size() &&
                screen.compare(screen.size() - summary_utf8.size(), std::string::npos,
                               summary_utf8) == 0,
            "the text-mode run does not end with the summary", screen);
    Require(screen.compare(0, report_text.size(), report_text) == 0,
            "the text-mode run does not begin with the reports", screen);
  }
  return 0;
}
