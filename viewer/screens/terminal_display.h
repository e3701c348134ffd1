// Chart screens inside the terminal: on the alternate screen with the
// cursor hidden, drawn as sixel or kitty pictures or as symbols; a change
// of the terminal's size draws the screen again.  Afterwards the terminal
// is as it was.
#pragma once

#include <memory>
#include <optional>

#include "core/display.h"
#include "display/key_reader.h"
#include "core/terminal_io.h"
#include "display/terminal_kind.h"
#include "screens/terminal_render.h"

namespace tabview {

class TerminalDisplay : public Display {
 public:
  // `io` must outlive the display; `envp` is the environment the renderer
  // takes the terminal's control sequences from.
  TerminalDisplay(TerminalIo& io, TerminalKind kind, char** envp);
  ~TerminalDisplay() override;

  bool Offers(int16_t mode) const override;
  Status Show(const Framebuffer& screen, const std::string& name) override;
  void WaitForKey(bool drain) override;
  void LeaveGraphics() override;

  // Bytes written for the last screen drawn (for the benchmark).
  size_t last_screen_bytes() const { return last_bytes_; }

  // True when the terminal answers a device attributes request (sent with
  // the keys in raw mode, the answer read and dropped) within `timeout_ms`.
  // Needs a keyboard; without one, false.
  static bool Answers(TerminalIo& io, int timeout_ms);

  // The line under symbol screens on a terminal smaller than the mode's
  // text grid ("A larger terminal (80x30 or more) shows every label.", or
  // "Every label needs 80x30." where the row is narrower than that), or
  // "" when none is needed: pictures (sixel, kitty) show every label at
  // any size.
  static std::string SmallTerminalNotice(const ScreenMode& mode, TerminalKind kind,
                                         const TerminalSize& size);

  static const char kEnter[];  // alternate screen, cursor hidden
  static const char kLeave[];  // main screen back, cursor visible

 private:
  Status Draw();

  TerminalIo& io_;
  TerminalKind kind_;
  TerminalRenderer renderer_;
  KeyReader keys_;
  std::optional<Framebuffer> shown_;
  bool started_ = false;
  size_t last_bytes_ = 0;
};

}  // namespace tabview
