// The viewer's main flow: command line, table choice, load, chart phase,
// save dialogue.
#pragma once

namespace tabview {

// Runs tabview with the process's own services; returns the exit status.
int ViewerMain(int argc, char** argv);

}  // namespace tabview
