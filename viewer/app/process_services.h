// The process's own side of tabview: the one place that reads the
// environment and builds the real services (files, standard output and
// error, the displays, the save dialogue's console).
#pragma once

#include "display/display_settings.h"

namespace tabview {

// Every environment variable the displays use, and whether standard output
// is a terminal; `environment` is the process's environment.
DisplaySettings ReadDisplaySettings();

// Runs tabview with the process's own services; returns the exit status.
int ViewerMain(int argc, char** argv);

}  // namespace tabview
