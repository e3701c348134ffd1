/*
 * Opens the master side of a pseudo-terminal, leaving the slave to be opened by its path, and
 * reads from a descriptor against a deadline.
 */
#include "testkit/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace base::testkit {
namespace {

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

Pty::Pty() {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  slave_path = ptsname(master);
}

Pty::~Pty() {
  if (master >= 0) close(master);
}

std::string ReadFor(int fd, int ms) {
  std::string text;
  const int64_t end = NowMs() + ms;
  // Each poll gets only the time left, so a steady trickle of output cannot stretch the wait; an
  // interrupted poll just tries again.
  for (int64_t left; (left = end - NowMs()) > 0;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    // A hang-up or error without data ends the read early.
    if (!(p.revents & POLLIN)) break;
    char chunk[512];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace base::testkit
