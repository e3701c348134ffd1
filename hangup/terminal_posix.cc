#include "terminal_posix.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "guard/exit_guard.h"

namespace keldro {

void PosixConsole::Out(std::string_view text) {
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if ((!written || std::fflush(stdout) != 0) && output_errno_ == 0) {
    output_errno_ = errno != 0 ? errno : EIO;
  }
  std::clearerr(stdout);
}

void PosixConsole::Line(std::string_view text) {
  Out(std::string(text) + "\n");
}

void PosixConsole::Text(std::string_view text) { Out(text); }

std::string PosixConsole::OutputFailure() const {
  if (output_errno_ == 0) return "";
  return std::string("KELDRO: cannot write standard output: ") +
         std::strerror(output_errno_) + ".";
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
  base::GuardTerminal(fd_, original_);
  terminal_ = tcsetattr(fd_, TCSANOW, &keys) == 0;
  if (!terminal_) base::UnguardTerminal();
}

PosixKeyboard::~PosixKeyboard() {
  if (!terminal_) return;
  // Sent to the background meanwhile (Ctrl-Z, bg), the terminal is the
  // shell's: its settings are left to it, and trying would stop us.
  if (InForeground()) tcsetattr(fd_, TCSANOW, &original_);
  base::UnguardTerminal();
}

bool PosixKeyboard::InForeground() const {
  const pid_t foreground = tcgetpgrp(fd_);  // fails: not our terminal
  return foreground < 0 || foreground == getpgrp();
}

bool PosixKeyboard::KeyWaiting() {
  // In the background keys are the shell's (reading them would stop us).
  if (!terminal_ || !InForeground()) return false;
  if (parser_.HasKey() || parser_.InSequence()) return true;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

bool PosixKeyboard::FeedByte(int timeout_ms) {
  timespec before, after;
  clock_gettime(CLOCK_MONOTONIC, &before);
  pollfd p{fd_, POLLIN, 0};
  unsigned char byte = 0;
  const bool came = poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN) != 0 &&
                    read(fd_, &byte, 1) == 1;
  clock_gettime(CLOCK_MONOTONIC, &after);
  parser_.Elapse(static_cast<int>((after.tv_sec - before.tv_sec) * 1000 +
                                  (after.tv_nsec - before.tv_nsec) / 1000000));
  if (came) parser_.Feed(std::string_view(reinterpret_cast<char*>(&byte), 1));
  return came;
}

int PosixKeyboard::ReadKey() {
  if (!terminal_) return kOtherKey;
  if (!parser_.HasKey() && !parser_.InSequence() && !FeedByte(0)) {
    return kOtherKey;  // nothing was waiting
  }
  // A key's sequence comes at once; its rest is waited for up to the gap.
  // A terminal report is no key: once it has ended, nothing waits.
  while (!parser_.HasKey() && parser_.InSequence()) {
    if (!FeedByte(parser_.GapLeftMs()) && parser_.GapLeftMs() > 0) {
      parser_.Elapse(parser_.GapLeftMs());  // poll failed: end the sequence
    }
  }
  return parser_.HasKey() ? parser_.TakeKey() : kOtherKey;
}

}  // namespace keldro
