// A private tmux server for tests that run a program in a real terminal:
// its own socket name, a shell with a known prompt, keys sent and the
// screen read back.  The server is killed when the session ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tabview {

// One cell of a captured screen: its text and its colours as SGR
// parameters ("" for the default colour, "4" for ANSI 4, "5;123", "2;r;g;b").
struct CapturedCell {
  std::string text, fg, bg;
};
using CapturedScreen = std::vector<std::vector<CapturedCell>>;

// The cells of `capture-pane -p -e -N` output.
CapturedScreen ParseCapture(const std::string& capture);

class TmuxSession {
 public:
  static constexpr const char* kPrompt = "tv-prompt$ ";

  // A `cols` x `rows` window running `sh -i`; `env` entries ("NAME=value")
  // are set for the shell.  Null when tmux cannot start.
  static std::unique_ptr<TmuxSession> Start(int cols, int rows,
                                            const std::vector<std::string>& env = {});
  ~TmuxSession();

  // Types `text` literally; SendKey sends tmux key names ("Enter", "C-c").
  bool Type(const std::string& text);
  bool SendKey(const std::string& key);
  // Gives the window a new size, as a user resizing the terminal does.
  bool Resize(int cols, int rows);

  // The visible screen as text (-e adds colours).
  std::string Capture(bool with_colours = false);
  // A tmux format of the pane ("#{cursor_flag}").
  std::string Query(const std::string& format);

  // Polls until `pred(capture)` holds or `timeout_ms` passes; the last
  // capture is kept in last_capture().
  template <typename Pred>
  bool WaitUntil(Pred pred, int timeout_ms = 10000, bool with_colours = false);
  bool WaitForText(const std::string& text, int timeout_ms = 10000) {
    return WaitUntil([&](const std::string& c) { return c.find(text) != std::string::npos; },
                     timeout_ms);
  }
  const std::string& last_capture() const { return last_; }

 private:
  explicit TmuxSession(std::string socket) : socket_(std::move(socket)) {}
  std::string Run(const std::vector<std::string>& args, bool* ok = nullptr);
  static void Sleep(int ms);

  std::string socket_;
  std::string last_;
};

template <typename Pred>
bool TmuxSession::WaitUntil(Pred pred, int timeout_ms, bool with_colours) {
  for (int waited = 0;; waited += 20) {
    last_ = Capture(with_colours);
    if (pred(last_)) return true;
    if (waited >= timeout_ms) return false;
    Sleep(20);
  }
}

}  // namespace tabview
