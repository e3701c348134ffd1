#include "screens/terminal_display.h"

#include <string>

#include "display/terminal_picture.h"

namespace tabview {

// 1049: alternate screen with the main screen's contents and cursor saved;
// 25: cursor visibility.
const char TerminalDisplay::kEnter[] = "\x1b[?1049h\x1b[?25l";
const char TerminalDisplay::kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

bool TerminalDisplay::Answers(TerminalIo& io, int timeout_ms) {
  if (!io.HasKeyboard() || !io.Start("\x1b[c", "").ok()) return false;
  // The answer is CSI ? attributes c; whatever else came is dropped with it.
  std::string got;
  bool answered = false;
  const int64_t end = io.NowMs() + timeout_ms;
  for (int64_t now = io.NowMs(); !answered && now < end; now = io.NowMs()) {
    const TerminalIo::ReadResult r = io.Read(static_cast<int>(end - now), got);
    if (r == TerminalIo::ReadResult::kNoInput) break;
    const size_t start = got.find("\x1b[?");
    answered = start != std::string::npos && got.find('c', start) != std::string::npos;
  }
  io.Restore();
  return answered;
}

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

std::string TerminalDisplay::SmallTerminalNotice(const ScreenMode& mode, TerminalKind kind,
                                                 const TerminalSize& size) {
  if (kind == TerminalKind::kSixel || kind == TerminalKind::kKitty) return "";
  if (size.cols >= mode.text_cols && size.rows >= mode.text_rows) return "";
  const std::string grid = std::to_string(mode.text_cols) + "x" + std::to_string(mode.text_rows);
  std::string notice = "A larger terminal (" + grid + " or more) shows every label.";
  // Cut at the right edge, the sentence would lose the size it names.
  if (notice.size() > static_cast<size_t>(size.cols)) notice = "Every label needs " + grid + ".";
  return notice;
}

Status TerminalDisplay::Draw() {
  TerminalSize size = io_.Size();
  const std::string notice = SmallTerminalNotice(shown_->mode(), kind_, size);
  // The notice takes the last row, cut at the right edge.
  const bool noted = !notice.empty() && size.rows >= 2 && size.cols >= 1;
  if (noted) --size.rows;
  std::string bytes = renderer_.Render(*shown_, kind_, size);
  if (noted) {
    AppendCursorTo(size.rows, 0, bytes);
    bytes += "\x1b[0m" + notice.substr(0, static_cast<size_t>(size.cols));
  }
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
