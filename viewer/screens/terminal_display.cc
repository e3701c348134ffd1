#include "screens/terminal_display.h"

namespace tabview {

// 1049: alternate screen with the main screen's contents and cursor saved;
// 25: cursor visibility.
const char TerminalDisplay::kEnter[] = "\x1b[?1049h\x1b[?25l";
const char TerminalDisplay::kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

TerminalDisplay::TerminalDisplay(TerminalIo& io, TerminalKind kind, char** envp)
    : io_(io), kind_(kind), renderer_(envp), keys_(io) {}

TerminalDisplay::~TerminalDisplay() { LeaveGraphics(); }

bool TerminalDisplay::Offers(int16_t mode) const {
  return mode == 0 || FindScreenMode(mode) != nullptr;
}

Status TerminalDisplay::Show(const Framebuffer& screen, const std::string&) {
  if (!started_) {
    // Kitty pictures are deleted before the main screen comes back.
    std::string leave = kind_ == TerminalKind::kKitty ? std::string("\x1b_Ga=d,d=a,q=2\x1b\\") + kLeave
                                                      : std::string(kLeave);
    Status s = io_.Start(kEnter, leave);
    if (!s.ok()) return s;
    started_ = true;
  }
  shown_.emplace(screen);
  return Draw();
}

Status TerminalDisplay::Draw() {
  std::string bytes = renderer_.Render(*shown_, kind_, io_.Size());
  last_bytes_ = bytes.size();
  return io_.Write(bytes);
}

void TerminalDisplay::WaitForKey(bool drain) {
  for (;;) {
    KeyReader::Result r = keys_.Next(-1);
    if (r == KeyReader::Result::kResized) {
      if (shown_) Draw();
      continue;
    }
    if (r != KeyReader::Result::kKey) return;  // no keyboard: nothing to wait on
    break;
  }
  if (drain) keys_.Drain();
}

void TerminalDisplay::LeaveGraphics() {
  if (!started_) return;
  started_ = false;
  io_.Restore();
}

}  // namespace tabview
