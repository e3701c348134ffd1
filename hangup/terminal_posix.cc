#include "terminal_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "exit_guard.h"

namespace keldro {

void PosixConsole::Line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PosixConsole::Text(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PosixConsole::ErrorLine(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

PosixKeyboard::PosixKeyboard(int fd) : fd_(fd) {
  // A job in the background leaves the terminal alone (changing its
  // settings would stop the job).
  if (!isatty(fd_)) return;
  const pid_t foreground = tcgetpgrp(fd_);  // fails: not our terminal
  if (foreground >= 0 && foreground != getpgrp()) return;
  if (tcgetattr(fd_, &original_) != 0) return;
  termios keys = original_;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 0;
  keys.c_cc[VTIME] = 0;
  GuardTerminal(fd_, original_);
  terminal_ = tcsetattr(fd_, TCSANOW, &keys) == 0;
  if (!terminal_) UnguardTerminal();
}

PosixKeyboard::~PosixKeyboard() {
  if (!terminal_) return;
  tcsetattr(fd_, TCSANOW, &original_);
  UnguardTerminal();
}

bool PosixKeyboard::KeyWaiting() {
  if (!terminal_) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

int PosixKeyboard::ReadKey() {
  unsigned char key = 0;
  if (!terminal_ || read(fd_, &key, 1) != 1) return 0;
  return key;
}

}  // namespace keldro
