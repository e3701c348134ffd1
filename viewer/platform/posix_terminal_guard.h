// The one guard of the terminal: whoever changes the terminal (the terminal
// display's service, the dialogue console) hands it what to restore, and the
// guard puts the terminal back on every way out: the holder's own give-back,
// exit(), the signals that end a process (which then end it as they would
// have) and a stop by Ctrl-Z (after which it takes the terminal again).  A
// signal ignored when the terminal is taken stays ignored.  Below it, the
// pieces it is made of.  Everything here may be called from a signal handler
// unless it says otherwise.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "core/status.h"

namespace tabview {

// The signals that end a process from the keyboard or from outside: Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a holder of the terminal asks the guard to keep.
struct TerminalHold {
  // The terminal whose modes change (-1: none change), its modes to put back
  // and the modes held meanwhile, and how they are put back (TCSANOW, or
  // TCSAFLUSH to drop keys not read).
  int modes_fd = -1;
  struct termios saved{};
  struct termios held{};
  int put_back_how = TCSANOW;
  // Bytes written to `out_fd` when the terminal is given back (`leave`) and
  // when it is taken again after a stop (`enter`; the first time, the holder
  // writes them itself).  At most kMaxEnter and kMaxLeave bytes.
  int out_fd = -1;
  std::string_view enter, leave;
  // Called in the SIGTSTP handler once the terminal is taken again after a
  // stop; must be async-signal-safe.  May be null.
  void (*after_continue)() = nullptr;
};
inline constexpr size_t kMaxEnter = 64, kMaxLeave = 128;

// Takes the terminal for `hold`: the handlers first, then the held modes.
// Returns false when the held modes could not be set (the guard holds the
// terminal all the same; GiveTerminalBack undoes it).  Fails, changing
// nothing, when the terminal is already taken or the bytes are too long.
// Not for use in a handler.
Status TakeTerminal(const TerminalHold& hold, bool* modes_set);

// Gives the terminal back: the leave bytes, the saved modes, the signal
// actions as they were.  Does nothing when it is not taken.  Not for use in
// a handler.
void GiveTerminalBack();

// True while the terminal is taken.
bool TerminalTaken();

// Key by key input: no line editing, no echo, no flow control keys, Enter
// read as CR; a read waits for one byte.  Ctrl-C and Ctrl-Z still signal.
void SetKeyModes(struct termios& t);

// Installs `handler` for `sig`, nothing else blocked while it runs; the
// action it replaces goes to `old` when given.  Not for use in a handler.
void SetHandler(int sig, void (*handler)(int), struct sigaction* old = nullptr);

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
