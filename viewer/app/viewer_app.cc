#include "app/viewer_app.h"

#include <vector>

#include "app/program_info.h"
#include "app/summary_after_graphics.h"
#include "core/chart_screens.h"
#include "core/command_line.h"
#include "core/cp437.h"
#include "core/json_report.h"
#include "core/measurements.h"
#include "core/summary.h"
#include "table/table_format.h"

namespace tabview {
namespace {

// Control bytes in a message (from a name typed or found) become '?', so
// the error line cannot steer the terminal.
std::string Printable(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

int Fail(ViewerEnvironment& env, const Status& s) {
  env.errors << "tabview: " << Printable(s.message()) << '\n';
  env.errors.flush();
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
      env.errors << "tabview: " << Cp437ToUtf8(message) << '\n';
      env.errors.flush();
    } else {
      env.out.WriteLine(message);
    }
    return kExitOk;
  }

  std::string bytes;
  int64_t length = 0;
  Status s = env.disk.ReadFile(*path, kMaxTableLength, &bytes, &length);
  if (!s.ok()) return Fail(env, s);
  // Only the first kMaxTableLength bytes were read: the length says more.
  s = CheckTableLength(*path, length);
  if (!s.ok()) return Fail(env, s);

  Measurements m;
  StringTextOut reports;  // for "/J", where they go into the document
  s = LoadMeasurements(*path, bytes, line.json ? static_cast<TextOut&>(reports) : env.out, &m);
  if (!s.ok()) return Fail(env, s);
  if (line.json) {
    env.document << JsonReport(m, ComputeSummaryFigures(m), UnknownItems(reports.text()));
    env.document.flush();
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
  if (end == ChartPhaseEnd::kEndProgram || !line.table_name.empty()) return kExitOk;

  // Only the default table is offered for saving.
  s = env.save_dialogue(*path);
  if (!s.ok()) return Fail(env, s);
  return kExitOk;
}

}  // namespace tabview
