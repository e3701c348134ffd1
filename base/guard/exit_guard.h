// What must be put back when a program of the project is stopped by a
// signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT): the serial port's
// settings and exclusive mark, its lock file, a temporary file and a
// terminal's settings (KELDRO's keyboard).  SIGPIPE is ignored: a write
// into a pipe nobody reads fails with EPIPE instead.  The handler uses only async-signal-safe
// calls, then ends the program by the same signal (status 128 + n).  Part
// of base_guard: the serial library guards what it takes.
#pragma once

#include <termios.h>

namespace base {

// Installs the handlers; call once, before the port is opened.  A signal
// ignored when the program started stays ignored.
void InstallExitGuard();

// Each Guard* records what the handler restores; Unguard* forgets it once
// the owner has restored it itself (restore first, then unguard: a signal
// in between only repeats the restoring).
void GuardPort(int fd, const termios& original);
void UnguardPort();
void GuardLockFile(const char* path);
void UnguardLockFile();
void GuardTempFile(const char* path);  // removed: a file not yet finished
void UnguardTempFile();
void GuardTerminal(int fd, const termios& original);
void UnguardTerminal();

}  // namespace base
