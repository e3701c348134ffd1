// What must be put back when KELDRO is stopped by a signal (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE): the serial port's settings, its lock file and the
// keyboard's terminal settings.  The handler uses only async-signal-safe
// calls, then ends the program by the same signal.
#pragma once

#include <termios.h>

namespace keldro {

// Installs the handlers; call once, before the port is opened.
void InstallExitGuard();

// Each Guard* records what the handler restores; Unguard* forgets it once
// the owner has restored it itself (restore first, then unguard: a signal
// in between only repeats the restoring).
void GuardPort(int fd, const termios& original);
void UnguardPort();
void GuardLockFile(const char* path);
void UnguardLockFile();
void GuardTerminal(int fd, const termios& original);
void UnguardTerminal();

}  // namespace keldro
