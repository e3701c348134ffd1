// The viewer's main flow: command line, table choice, load, chart phase,
// save dialogue.
#pragma once

#include <functional>
#include <string>

#include "core/disk.h"
#include "app/display_factory.h"
#include "core/status.h"
#include "core/text_out.h"

namespace tabview {

// The services one run uses; the process's own in ViewerMain
// (app/process_services.h), fakes in tests.
struct ViewerEnvironment {
  Disk& disk;
  TextOut& out;            // the text screen (standard output)
  ByteOut& document;       // standard output too, for the "/J" document's bytes
  ByteOut& errors;         // standard error: one line per failure
  DisplayFactory display;  // made only when charts are wanted
  // Runs only for the default table; gets the path of the table loaded.
  std::function<Status(const std::string& table_path)> save_dialogue;
};

// Runs tabview on a command tail; returns the exit status.  A failure is
// reported as one line on `env.errors`, "tabview: " first; nothing after it
// runs.
int RunViewer(const std::string& tail, ViewerEnvironment& env);

}  // namespace tabview
