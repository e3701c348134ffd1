#include "screens/screen_displays.h"

#include <chafa.h>

#include "core/display_wrapper.h"
#include "display/screen_entries.h"
#include "display/terminal_kind.h"
#include "platform/posix_terminal.h"
#include "screens/terminal_display.h"
#include "screens/window_display.h"

namespace tabview {
namespace {

// How long `auto` waits for a terminal to answer before it counts as one
// that answers nothing.  Real terminals, tmux and ssh answer well within.
constexpr int kAnswerMs = 500;

// The terminal a display works on, kept by its wrapper.
struct TerminalOwner {
  std::unique_ptr<TerminalIo> io;
};

// A display together with the terminal it works on.  The terminal base
// comes first, so the display, which uses it, is destroyed before it.
class WithTerminal : private TerminalOwner, public DisplayWrapper {
 public:
  WithTerminal(std::unique_ptr<TerminalIo> io, std::unique_ptr<Display> inner)
      : TerminalOwner{std::move(io)}, DisplayWrapper(std::move(inner)) {}
};

// An environment for libchafa's terminal database: the process's own, or
// an empty one.
char** ChafaEnvironment(const DisplaySettings& settings) {
  static char* empty[] = {nullptr};
  return settings.environment ? settings.environment : empty;
}

// The window on a desktop video already started (one reference of SDL's
// video, which the window takes over).
Status OpenWindow(std::unique_ptr<Display>* display) {
  std::unique_ptr<TerminalIo> io = MakePosixTerminal();
  Status status;
  std::unique_ptr<WindowDisplay> window = WindowDisplay::Open(io.get(), &status);
  StopDesktopVideo();
  if (!window) return status;
  *display = std::make_unique<WithTerminal>(std::move(io), std::move(window));
  return Status::Ok();
}

}  // namespace

AutoPick PickAutoDisplay(bool desktop, bool terminal_usable) {
  if (desktop) return AutoPick::kWindow;
  if (terminal_usable) return AutoPick::kTerminal;
  return AutoPick::kText;
}

std::string TerminalUnusable(const DisplaySettings& settings, TerminalIo& io, int answer_ms) {
  if (!settings.output_is_terminal) return "standard output is not a terminal";
  if (settings.term.empty()) return "TERM is not set";
  if (settings.term == "dumb") return "TERM=dumb";
  if (io.HasKeyboard() && !TerminalDisplay::Answers(io, answer_ms))
    return "the terminal does not answer";
  return "";
}

Status MakeWindowDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display) {
  Status s = StartDesktopVideo(settings);
  if (!s.ok()) return s;
  return OpenWindow(display);
}

Status MakeTerminalDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display) {
  TerminalEnvironment env;
  env.term = settings.term;
  env.colorterm = settings.colorterm;
  env.tmux = settings.tmux;
  env.override_kind = settings.terminal_kind;
  char** envp = ChafaEnvironment(settings);
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  env.chafa_sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  env.chafa_kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  chafa_term_info_unref(info);
  std::string problem;
  TerminalKind kind = PickTerminalKind(env, &problem);
  if (!problem.empty()) return Status(StatusCode::kInternal, problem);
  std::unique_ptr<TerminalIo> io = MakePosixTerminal();
  auto terminal = std::make_unique<TerminalDisplay>(*io, kind, envp);
  *display = std::make_unique<WithTerminal>(std::move(io), std::move(terminal));
  return Status::Ok();
}

Status MakeAutoDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display) {
  display->reset();
  // Only a desktop that is named is tried; one that does not answer is
  // passed over for the terminal.
  const bool desktop = settings.NamesADesktop() && StartDesktopVideo(settings).ok();
  bool terminal_usable = false;
  if (!desktop) {
    std::unique_ptr<TerminalIo> io = MakePosixTerminal();
    terminal_usable = TerminalUnusable(settings, *io, kAnswerMs).empty();
  }
  switch (PickAutoDisplay(desktop, terminal_usable)) {
    case AutoPick::kWindow: {
      Status s = OpenWindow(display);
      if (s.ok()) return s;
      std::unique_ptr<TerminalIo> io = MakePosixTerminal();
      if (!TerminalUnusable(settings, *io, kAnswerMs).empty()) return s;
      return MakeTerminalDisplay(settings, display);  // the desktop refused a window
    }
    case AutoPick::kTerminal:
      return MakeTerminalDisplay(settings, display);
    case AutoPick::kText:
      return Status::Ok();
  }
  return Status::Ok();
}

namespace {

constexpr ScreenDisplayEntries kEntries = {&MakeWindowDisplay, &MakeTerminalDisplay,
                                           &MakeAutoDisplay};

// Linked into a program (tests, tools), the displays are there at once.
const bool kRegistered = (RegisterScreenDisplays(kEntries), true);

}  // namespace

}  // namespace tabview

// The module's identity and entry point (see display/screen_entries.h).
extern "C" __attribute__((visibility("default"))) const char* tabview_screens_identity() {
  return tabview::BuildIdentity();
}

extern "C" __attribute__((visibility("default"))) const tabview::ScreenDisplayEntries*
tabview_screen_displays() {
  return &tabview::kEntries;
}
