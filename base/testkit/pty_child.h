// A child process in a process group of its own on a new pseudo-terminal,
// for tests of what a stop by Ctrl-Z (SIGTSTP) and a continue do to the
// terminal's settings.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>

namespace base::testkit {

class PtyChild {
 public:
  // Forks; the child runs `body(slave)` and exits with what it returns.
  // started() is false when no pseudo-terminal or process could be made.
  explicit PtyChild(const std::function<int(int slave)>& body);
  // Ends a child still running (a test that failed half way).
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool started() const { return pid_ > 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  // The terminal's settings before the child ran.
  const struct termios& before() const { return before_; }
  // The terminal's settings now.
  struct termios Now() const;
  // What the terminal has shown since the last call, read without waiting.
  std::string Shown() const;

  // Waits until the child has taken the terminal out of line mode, or has
  // ended.
  void WaitForKeyModes() const;
  // Stops the child with SIGTSTP; true once it has stopped.
  bool Stop() const;
  // Continues a stopped child and waits for its key modes again.
  void Continue() const;
  // Sends `sig` to the child.
  void Send(int sig) const;
  // Waits for the child's end: its exit status, or -1 when a signal ended
  // it; `*end_signal` (when given) gets that signal, else 0.
  int WaitForExit(int* end_signal = nullptr);

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  struct termios before_{};
};

}  // namespace base::testkit
