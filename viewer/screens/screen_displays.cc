#include "screens/screen_displays.h"

#include <chafa.h>

#include <unistd.h>

#include <cstdlib>

#include "screens/terminal_display.h"
#include "core/terminal_io.h"
#include "display/terminal_kind.h"
#include "display/screen_entries.h"
#include "screens/window_display.h"
#include "platform/posix_terminal.h"

extern char** environ;

namespace tabview {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A display together with the terminal it works on.
template <typename D>
class WithTerminal : public Display {
 public:
  WithTerminal(std::unique_ptr<TerminalIo> io, std::unique_ptr<D> inner)
      : io_(std::move(io)), inner_(std::move(inner)) {}
  ~WithTerminal() override { inner_.reset(); }
  bool Offers(int16_t mode) const override { return inner_->Offers(mode); }
  Status Show(const Framebuffer& s, const std::string& n) override { return inner_->Show(s, n); }
  void WaitForKey(bool drain) override { inner_->WaitForKey(drain); }
  void LeaveGraphics() override { inner_->LeaveGraphics(); }

 private:
  std::unique_ptr<TerminalIo> io_;
  std::unique_ptr<D> inner_;
};

}  // namespace

AutoPick PickAutoDisplay(bool desktop, bool output_is_terminal) {
  if (desktop) return AutoPick::kWindow;
  if (output_is_terminal) return AutoPick::kTerminal;
  return AutoPick::kText;
}

Status MakeWindowDisplay(std::unique_ptr<Display>* display) {
  std::unique_ptr<TerminalIo> io = MakePosixTerminal();
  Status status;
  std::unique_ptr<WindowDisplay> window = WindowDisplay::Open(io.get(), &status);
  if (!window) return status;
  *display = std::make_unique<WithTerminal<WindowDisplay>>(std::move(io), std::move(window));
  return Status::Ok();
}

Status MakeTerminalDisplay(std::unique_ptr<Display>* display) {
  TerminalEnvironment env;
  env.term = Env("TERM");
  env.colorterm = Env("COLORTERM");
  env.tmux = Env("TMUX");
  env.override_kind = Env("TABVIEW_TERMINAL");
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  env.chafa_sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  env.chafa_kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  chafa_term_info_unref(info);
  std::string problem;
  TerminalKind kind = PickTerminalKind(env, &problem);
  if (!problem.empty()) return Status(StatusCode::kInternal, problem);
  std::unique_ptr<TerminalIo> io = MakePosixTerminal();
  auto terminal = std::make_unique<TerminalDisplay>(*io, kind, environ);
  *display = std::make_unique<WithTerminal<TerminalDisplay>>(std::move(io), std::move(terminal));
  return Status::Ok();
}

Status MakeAutoDisplay(std::unique_ptr<Display>* display) {
  display->reset();
  bool output_is_terminal = isatty(STDOUT_FILENO) == 1;
  switch (PickAutoDisplay(DesktopAvailable(), output_is_terminal)) {
    case AutoPick::kWindow: {
      Status s = MakeWindowDisplay(display);
      if (s.ok() || !output_is_terminal) return s;
      return MakeTerminalDisplay(display);  // the desktop refused a window
    }
    case AutoPick::kTerminal:
      return MakeTerminalDisplay(display);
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

// The module's entry point (see display/screen_entries.h).
extern "C" __attribute__((visibility("default"))) const tabview::ScreenDisplayEntries*
tabview_screen_displays() {
  return &tabview::kEntries;
}
