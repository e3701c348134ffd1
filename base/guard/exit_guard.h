// The one exit guard of the three programs: what a program changed is put
// back on every way out.  It holds a serial port's settings and exclusive
// mark, a lock file, a hidden temporary (removed: a file not yet finished)
// and a terminal's modes with the bytes that leave its picture; the signals
// that end a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT; SIGABRT and, while
// a terminal is taken, the crashes) put them back and then do what they did
// before the guard caught them: as a rule the process ends by the same
// signal (status 128 + n), a program's own handler runs, and a signal
// ignored when it was caught stays ignored.  A taken terminal is also put
// back by exit() and by a stop (Ctrl-Z), after which it is taken again.
//
// Its state is constant-initialised: nothing runs at start-up.  Everything
// here may be called from a signal handler unless it says otherwise.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

#include "status/status.h"

namespace base {

// The signals that end a process from the keyboard or from outside: Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// For a program that guards its port, lock and files for its whole run
// (KELDRO, linktest): catches the ending signals and SIGABRT for good, and
// ignores SIGPIPE (a write into a pipe nobody reads fails with EPIPE
// instead).  Called again (also from a handler) it puts the guard's handler
// back where the program had put its own.
void InstallExitGuard();

// Each Guard* records what the guard restores; Unguard* forgets it once the
// owner has restored it itself (restore first, then unguard: a signal in
// between only repeats the restoring).
void GuardPort(int fd, const termios& original);
void UnguardPort();
void GuardLockFile(const char* path);
void UnguardLockFile();

// A hidden temporary, removed by an ending signal until UnguardTempFile.
// The ending signals are caught meanwhile (for a program without
// InstallExitGuard).  Not for use in a handler.
void GuardTempFile(const char* path);
void UnguardTempFile();

// Creates a hidden temporary from the mkostemp pattern `pattern` (changed
// in place) and guards it, with the ending signals held back in between so
// that none can leave it behind.  Its descriptor, or -1 with errno set
// (nothing created, nothing guarded).  Not for use in a handler.
int CreateGuardedTempFile(char* pattern);

// A keyboard whose modes the program sets itself (KELDRO's): its modes
// `original` are put back by the signals InstallExitGuard catches, only
// while the program has the terminal (in the background it is the
// shell's).
void GuardTerminal(int fd, const termios& original);
void UnguardTerminal();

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

// Takes the terminal for `hold`: the handlers first (ending signals,
// crashes, SIGTSTP), then the held modes.  `*modes_set` says whether the
// held modes could be set (the guard holds the terminal all the same;
// GiveTerminalBack undoes it).  Fails, changing nothing, when the terminal
// is already taken or the bytes are too long.  Not for use in a handler.
Status TakeTerminal(const TerminalHold& hold, bool* modes_set);

// Gives the terminal back: the leave bytes, the saved modes, the signal
// actions as they were.  Does nothing when it is not taken.  Not for use in
// a handler.
void GiveTerminalBack();

// True while the terminal is taken.
bool TerminalTaken();

// Installs `handler` for `sig`, nothing else blocked while it runs; the
// action it replaces goes to `old` when given.  Not for use in a handler.
void SetHandler(int sig, void (*handler)(int), struct sigaction* old = nullptr);

}  // namespace base
