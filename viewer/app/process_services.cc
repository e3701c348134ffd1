/*
 * Builds what a viewer run needs and turns its outcome into the exit status. ViewerMain reads the
 * environment first, then wraps the standard streams and passes RunViewer two callbacks, one
 * making a display from those settings and one running the save dialogue. The settings and the
 * error stream are locals captured by reference, so the display callback must not outlive
 * ViewerMain. Standard output is finished only after RunViewer returns.
 */
#include "app/process_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/display_factory.h"
#include "app/run_save_dialogue.h"
#include "app/viewer_app.h"
#include "core/command_line.h"
#include "platform/posix_disk.h"
#include "platform/terminal_text_out.h"

extern char** environ;

namespace tabview {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "Picture written: PATH" on standard output, the path's own bytes (UTF-8
// as the file system has it) with control bytes shown as '?'.
void TellPictureWritten(const std::string& path) {
  std::string line = "Picture written: " + path;
  // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so below
  // 0x20.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Added after the loop, which would turn it into '?'.
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

DisplaySettings ReadDisplaySettings() {
  DisplaySettings s;
  s.display = Env("TABVIEW_DISPLAY");
  // Unset keeps the default modes of DisplaySettings; set but empty replaces them.
  if (const char* modes = std::getenv("TABVIEW_MODES")) s.modes = modes;
  s.terminal_kind = Env("TABVIEW_TERMINAL");
  s.term = Env("TERM");
  s.colorterm = Env("COLORTERM");
  s.tmux = Env("TMUX");
  s.x_display = Env("DISPLAY");
  s.wayland_display = Env("WAYLAND_DISPLAY");
  s.xdg_runtime_dir = Env("XDG_RUNTIME_DIR");
  s.video_driver = Env("SDL_VIDEODRIVER");
  s.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  s.environment = environ;
  return s;
}

int ViewerMain(int argc, char** argv) {
  const DisplaySettings settings = ReadDisplaySettings();
  TerminalTextOut out(stdout);
  FileByteOut document(stdout), errors(stderr);
  ViewerEnvironment env{
      PosixDisk(), out, document, errors,
      [&settings, &errors](std::unique_ptr<Display>* display) {
        return MakeDisplay(
            settings, TellPictureWritten,
            [&errors](const std::string& line) {
              std::string shown = line;
              for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
              errors << "tabview: " << shown << '\n';
              errors.Flush();
            },
            display);
      },
      [](const std::string& table_path) { return RunSaveDialogue(table_path); }};
  const int status = RunViewer(JoinArguments(argc, argv), env);
  if (!out.Finish()) {
    errors << "tabview: cannot write to standard output\n";
    // An earlier failure keeps its own status; kExitCannotWrite replaces only success.
    return status != kExitOk ? status : kExitCannotWrite;
  }
  return status;
}

}  // namespace tabview
