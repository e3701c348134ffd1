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
  // Sent to the background meanwhile (Ctrl-Z, bg), the terminal is the
  // shell's: its settings are left to it, and trying would stop us.
  if (InForeground()) tcsetattr(fd_, TCSANOW, &original_);
  UnguardTerminal();
}

bool PosixKeyboard::InForeground() const {
  const pid_t foreground = tcgetpgrp(fd_);  // fails: not our terminal
  return foreground < 0 || foreground == getpgrp();
}

bool PosixKeyboard::KeyWaiting() {
  // In the background keys are the shell's (reading them would stop us).
  if (!terminal_ || !InForeground()) return false;
  if (pending_ >= 0) return true;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

int PosixKeyboard::ReadByte(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) != 1 || (p.revents & POLLIN) == 0) return -1;
  unsigned char byte = 0;
  return read(fd_, &byte, 1) == 1 ? byte : -1;
}

int PosixKeyboard::ReadKey() {
  if (!terminal_) return 0;
  int key = pending_;
  pending_ = -1;
  if (key < 0) key = ReadByte(0);
  if (key != kEscapeKey) return key < 0 ? 0 : key;
  // A cursor or function key sends Escape and "[" or "O" with more bytes at
  // once: that is one other key, not Escape.  A terminal sends the whole
  // sequence together, so a short wait for its rest is enough.
  constexpr int kSequenceGapMs = 30;
  const int next = ReadByte(kSequenceGapMs);
  if (next != '[' && next != 'O') {
    pending_ = next;
    return kEscapeKey;
  }
  // The Linux console's F1 to F5 are "\x1b[[" and one letter.
  bool console_function_key = false;
  for (int i = 0; i < 16; ++i) {  // parameters, up to the final byte
    const int b = ReadByte(kSequenceGapMs);
    if (i == 0 && next == '[' && b == '[') {
      console_function_key = true;
      continue;
    }
    if (b < 0 || next == 'O' || console_function_key ||
        (b >= 0x40 && b <= 0x7E)) {
      break;
    }
  }
  return 0;
}

}  // namespace keldro
