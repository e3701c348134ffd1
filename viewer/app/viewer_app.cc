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

// Bytes a UTF-8 sequence with this lead byte takes; 0 when it leads none.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

// A message (holding a name typed or found) as the error line shows it:
// each control character (C0, DEL, and C1 in its UTF-8 form) and each byte
// that is no UTF-8 becomes '?', so that the line cannot steer a terminal,
// whether it reads UTF-8 or takes bytes 0x80-0x9F for controls.
std::string Printable(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t n = Utf8Length(lead);
    for (size_t k = 1; k < n; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 0;
    const bool control = n == 1 ? lead < 0x20 || lead == 0x7F
                                : n == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || control) {
      s.push_back('?');
      i += n == 0 ? 1 : n;
    } else {
      s.append(text, i, n);
      i += n;
    }
  }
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
