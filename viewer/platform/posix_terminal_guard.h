// What the real terminal services (posix_terminal.cc, posix_keyboard.cc,
// posix_dialogue_console.cc) share to put the terminal back on every way
// out: the key modes, and signal handlers that restore the terminal and then
// let the signal do what it did before.  Everything here may be called from
// a signal handler unless it says otherwise.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace tabview {

// The signals that end a process from the keyboard or from outside: Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Key by key input: no line editing, no echo, no flow control keys, Enter
// read as CR; a read waits for one byte.  Ctrl-C and Ctrl-Z still signal.
void SetKeyModes(struct termios& t);

// Writes all of `text` to `fd`, retrying after interruptions; stops at the
// first failure (there is nowhere left to report it).
void WriteAll(int fd, std::string_view text);

// Installs `handler` for `sig`, nothing else blocked while it runs; the
// action it replaces goes to `old` when given.  Not for use in a handler.
void SetHandler(int sig, void (*handler)(int), struct sigaction* old = nullptr);

// From a SIGTSTP handler: stops the process as SIGTSTP does by default and
// returns once it has been continued, with `handler` installed again.
void StopUntilContinued(void (*handler)(int));

// A set of signals caught for a while; each remembers the action it had.
class CaughtSignals {
 public:
  // Catches each of `signals` with `handler`, except one that is ignored (a
  // nohup stays in force).  Not for use in a handler.
  void Catch(std::span<const int> signals, void (*handler)(int));
  // Puts back the actions Catch replaced.  Not for use in a handler.
  void Release();
  // From the handler of `sig`: puts back the action it had and raises it at
  // once, so that it does what it would have done (ends the process, as a
  // rule; when that action returns, so does this).
  void PassOn(int sig);

 private:
  struct sigaction old_[NSIG] = {};
  volatile sig_atomic_t caught_[NSIG] = {};
};

}  // namespace tabview
