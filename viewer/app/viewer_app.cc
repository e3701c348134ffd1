#include "app/viewer_app.h"

#include <cstdio>
#include <iostream>

#include "core/chart_screens.h"
#include "core/command_line.h"
#include "core/measurements.h"
#include "core/save_dialogue.h"
#include "table/table_format.h"
#include "platform/terminal_text_out.h"
#include "app/run_save_dialogue.h"
#include "platform/posix_disk.h"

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

}  // namespace

int RunViewer(const std::string& tail, ViewerEnvironment& env) {
  const CommandLine line = ParseCommandTail(tail);
  const std::string name = BuiltTableName(line);
  const std::optional<std::string> path = env.disk.FindOrdinaryFile(name);
  if (!path) {
    env.out.WriteLine(line.table_name.empty() ? "Can't open file VANTOR.TAB."
                                              : "Can't open file " + name);
    return kExitOk;
  }

  std::string bytes;
  int64_t length = 0;
  Status s = env.disk.ReadFile(*path, kMaxTableLength, &bytes, &length);
  if (!s.ok()) return Fail(env, s);
  if (length > kMaxTableLength)
    return Fail(env, Status(StatusCode::kNotATable,
                            *path + ": not a results table: " +
                                std::to_string(length) +
                                " bytes is longer than the largest table (" +
                                std::to_string(kMaxTableLength) + " bytes, " +
                                std::to_string(kMaxRecordCount) + " records)"));

  Measurements m;
  s = LoadMeasurements(*path, bytes, env.out, &m);
  if (!s.ok()) return Fail(env, s);

  ChartPhaseEnd end = ChartPhaseEnd::kEndProgram;
  s = ShowChartScreens(ChartPhase{env.out, env.display}, m, line.text_only, &end);
  if (!s.ok()) return Fail(env, s);
  if (end == ChartPhaseEnd::kEndProgram || !line.table_name.empty()) return kExitOk;

  // Only the default table is offered for saving.
  s = env.save_dialogue(*path);
  if (!s.ok()) return Fail(env, s);
  return kExitOk;
}

int ViewerMain(int argc, char** argv) {
  TerminalTextOut out(stdout);
  ViewerEnvironment env{PosixDisk(), out, std::cerr, MakeDisplay,
                        [](const std::string& table_path) { return RunSaveDialogue(table_path); }};
  const int status = RunViewer(JoinArguments(argc, argv), env);
  if (!out.Finish()) {
    std::cerr << "tabview: cannot write to standard output\n";
    return status != kExitOk ? status : kExitCannotWrite;
  }
  return status;
}

}  // namespace tabview
