/*
 * Turns one set of measurements into the printed summary: header lines, rates for both series,
 * then the line turnaround. The result of ComputeSummaryFigures is handed to PrintSummary, which
 * works out the turnaround itself through ComputeTurnaround.
 */
#include "core/summary.h"

#include <array>

#include "core/number_template.h"

namespace tabview {

SummaryFigures ComputeSummaryFigures(const Measurements& m) {
  // The compressed count serves for both series.
  const std::array<SeriesFigures, 2> both =
      SeriesStatisticsOfBoth(m.compressed_times, m.uncompressed_times, m.compressed_count);
  return {both[0], both[1]};
}

void PrintSummary(TextOut& out, const Measurements& m, const SummaryFigures& f) {
  for (const std::string& line : m.header_lines) out.WriteLine(line);

  // The values fill the template's fields in order, so the two must change together.
  const std::array<TemplateValue, 4> first = {
      TemplateValue(m.compressed_count), TemplateValue(f.compressed.peak_rate),
      TemplateValue(f.compressed.mean_rate),
      TemplateValue(f.compressed.relative_spread)};
  PrintThroughTemplate(out, "1K recs:####   Compr:##,###;##,###.#;####     ",
                       first, false);
  const std::array<TemplateValue, 3> second = {
      TemplateValue(f.uncompressed.peak_rate),
      TemplateValue(f.uncompressed.mean_rate),
      TemplateValue(f.uncompressed.relative_spread)};
  PrintThroughTemplate(out, "un-cmp:##,###;##,###.#;####", second, true);

  const std::optional<TurnaroundFigures> turnaround = ComputeTurnaround(m);
  // An empty result means a zero jitter span, so one message replaces the two turnaround figures.
  if (!turnaround) {
    out.WriteLine(
        "Jitter failed, probably line noise, no turnaround time measurement.");
    return;
  }
  const std::array<TemplateValue, 1> msec = {TemplateValue(turnaround->msec)};
  PrintThroughTemplate(out, " Line turnaround time:####.# msec ", msec, false);
  const std::array<TemplateValue, 1> chars = {TemplateValue(turnaround->chars)};
  PrintThroughTemplate(out, "or up to ####.# chars at 14,400 baud", chars, true);
}

std::optional<TurnaroundFigures> ComputeTurnaround(const Measurements& m) {
  if (m.jitter_span == 0.0f) return std::nullopt;
  TurnaroundFigures f;
  // Each step is taken in long double and rounded to float before the next, so merging steps could
  // change the last bits. A span of 5000 gives 50 msec, 0.05 seconds and 288 chars.
  f.msec = static_cast<float>(static_cast<long double>(m.jitter_span) / 100.0L);
  const float seconds = static_cast<float>(static_cast<long double>(f.msec) / 1000.0L);
  f.chars = static_cast<float>(static_cast<long double>(seconds) * 5760.0L);
  return f;
}

}  // namespace tabview
