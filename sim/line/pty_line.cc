/*
 * Sets up a raw pseudo-terminal pair, reads back the speed set on it, and turns stop signals into
 * a flag. The handler does nothing but set g_stop, which a simulator polls through StopRequested;
 * nothing clears it again.
 */
#include "sim/line/pty_line.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace sim {
namespace {

volatile sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

}  // namespace

std::string OpenPtyLine(PtyLine* line, speed_t speed) {
  line->master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (line->master < 0 || grantpt(line->master) != 0 || unlockpt(line->master) != 0) {
    return std::string("cannot create a pseudo-terminal: ") + strerror(errno);
  }
  line->path = ptsname(line->master);
  line->slave = open(line->path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios raw;
  if (line->slave < 0 || tcgetattr(line->slave, &raw) != 0) {
    return "cannot open " + line->path + ": " + strerror(errno);
  }
  cfmakeraw(&raw);
  // B0 in a termios means hang up, so it is not passed on; the speed read by tcgetattr then stays.
  if (speed != B0) cfsetspeed(&raw, speed);
  tcsetattr(line->slave, TCSANOW, &raw);
  return "";
}

int LineBitsPerSecond(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return 2400;
  switch (cfgetospeed(&t)) {
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    default: return 2400;
  }
}

void InstallStopHandlers() {
  struct sigaction action {};
  // The flags stay 0, without SA_RESTART, so a wait such as poll ends with EINTR and its loop can
  // look at StopRequested.
  action.sa_handler = Stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return g_stop != 0; }

int64_t MonotonicUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

}  // namespace sim
