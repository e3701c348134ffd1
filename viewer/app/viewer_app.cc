#include "app/viewer_app.h"

#include <vector>

#include "app/program_info.h"
#include "app/summary_after_graphics.h"
#include "core/chart_screens.h"
#include "core/command_line.h"
#include "text/cp437.h"
#include "core/json_report.h"
#include "core/measurements.h"
#include "core/summary.h"
#include "stamps/record_times.h"
#include "table/table_format.h"
#include "text/utf8.h"

namespace tabview {
namespace {

// A message (holding a name typed or found) as the error line shows it:
// each control character (C0, DEL, and C1 in its UTF-8 form) and each byte
// that is no UTF-8 becomes '?', so that the line cannot steer a terminal,
// whether it reads UTF-8 or takes bytes 0x80-0x9F for controls.
std::string Printable(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    const base::Utf8Char c = base::DecodeUtf8(std::string_view(text).substr(i));
    const bool control = c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point < 0xA0);
    if (c.state != base::Utf8State::kValid || control) {
      s.push_back('?');
    } else {
      s.append(text, i, c.length);
    }
    i += c.length;
  }
  return s;
}

int Fail(ViewerEnvironment& env, const Status& s) {
  env.errors << "tabview: " << Printable(s.message()) << '\n';
  env.errors.Flush();
  return ExitCodeFor(s);
}

// The texts of the unknown records in the load's reports: each report is
// a heading line and the text line after it.
std::vector<std::string> UnknownItems(const std::string& reports) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < reports.size();) {
    const size_t end = reports.find('\n', at);
    lines.push_back(reports.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::string> items;
  for (size_t i = 1; i < lines.size(); i += 2) items.push_back(lines[i]);
  return items;
}

// True when a series holds a record put at 0 ms on the 54 ms grid: one
// faster than the grid can time.
bool HasUntimedRecords(const Measurements& m) {
  const auto any_zero = [](const std::vector<float>& times, int16_t count) {
    for (int i = 1; i <= count && i < static_cast<int>(times.size()); ++i)
      if (times[i] == 0.0f) return true;
    return false;
  };
  return any_zero(m.compressed_times, m.compressed_count) ||
         any_zero(m.uncompressed_times, m.uncompressed_count);
}

// Says once, on standard error, that the grid could not time some records,
// and where their times at full resolution are shown.
void NoteUntimedRecords(ViewerEnvironment& env, const std::string& path) {
  const std::string name = Printable(path);
  env.errors << "tabview: " << name
             << ": records faster than the 54 ms grid can time count as 0 s; their times in "
                "milliseconds: linktest report "
             << name << '\n';
  env.errors.Flush();
}

}  // namespace

int RunViewer(const std::string& tail, ViewerEnvironment& env) {
  if (const std::optional<std::string> info = ProgramInfoFor(tail)) {
    // Plain ASCII: the same bytes in code page 437.
    for (size_t at = 0; at < info->size();) {
      const size_t end = info->find('\n', at);
      env.out.WriteLine(std::string_view(*info).substr(at, end - at));
      at = end + 1;
    }
    return kExitOk;
  }
  const CommandLine line = ParseCommandTail(tail);
  const std::string name = BuiltTableName(line);
  const std::optional<std::string> path = env.disk.FindOrdinaryFile(name);
  if (!path) {
    const std::string message =
        line.table_name.empty() ? "Can't open file VANTOR.TAB." : "Can't open file " + name;
    if (line.json) {  // standard output holds the document or nothing
      env.errors << "tabview: " << base::Cp437ToUtf8(message) << '\n';
      env.errors.Flush();
      return kExitNoTable;  // a script learns that no document came
    }
    env.out.WriteLine(message);
    return kExitOk;
  }

  Measurements m;
  StringTextOut reports;  // for "/J", where they go into the document
  std::string bytes;      // for "/J", the records as they are
  Status s = line.json ? ReadWholeMeasurements(env.disk, *path, reports, &m, &bytes)
                       : ReadMeasurements(env.disk, *path, env.out, &m);
  if (!s.ok()) return Fail(env, s);
  const bool untimed = HasUntimedRecords(m);
  if (line.json) {
    const stamps::RecordTimes full = stamps::TimesOfRecords(stamps::RecordsOfTable(bytes));
    env.document << JsonReport(m, ComputeSummaryFigures(m), full, UnknownItems(reports.text()));
    env.document.Flush();
    if (untimed) NoteUntimedRecords(env, *path);
    return kExitOk;
  }

  // The summary as the chart screens show it, for the text screen once
  // they are gone (the charts overwrite the series).
  StringTextOut summary;
  if (!line.text_only) PrintSummary(summary, m, ComputeSummaryFigures(m));
  const DisplayFactory display = [&](std::unique_ptr<Display>* made) {
    Status made_status = env.display(made);
    if (made_status.ok() && *made)
      *made = KeepSummaryOnTextScreen(std::move(*made), summary.text(), env.out);
    return made_status;
  };
  ChartPhaseEnd end = ChartPhaseEnd::kEndProgram;
  s = ShowChartScreens(ChartPhase{env.out, display}, m, line.text_only, &end);
  if (!s.ok()) return Fail(env, s);
  if (untimed) NoteUntimedRecords(env, *path);
  if (end == ChartPhaseEnd::kEndProgram || !line.table_name.empty()) return kExitOk;

  // Only the default table is offered for saving.
  s = env.save_dialogue(*path);
  if (!s.ok()) return Fail(env, s);
  return kExitOk;
}

}  // namespace tabview
