#include "posix_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "exit_guard.h"
#include "uucp_lock.h"

namespace linktest {
namespace {

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

speed_t SpeedConstant(int speed) {
  switch (speed) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
  }
  return B0;
}

// errno values that mean the device itself is gone.
bool DeviceGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

PortResult Failure(int error) {
  PortResult r;
  r.code = DeviceGone(error) ? PortResult::kGone : PortResult::kFailed;
  r.reason = DeviceGone(error) ? "the device has gone away (" + std::string(strerror(error)) + ")"
                               : strerror(error);
  return r;
}

class PosixPort : public Port {
 public:
  PosixPort(int fd, const termios& original, std::unique_ptr<keldro::UucpLock> lock)
      : fd_(fd), original_(original), lock_(std::move(lock)) {}

  ~PosixPort() override {
    tcsetattr(fd_, TCSANOW, &original_);
    ioctl(fd_, TIOCNXCL);
    keldro::UnguardPort();
    close(fd_);
    if (lock_) lock_->Release();
  }

  PortReady Wait(bool for_write, int timeout_ms) override {
    pollfd p{fd_, static_cast<short>(POLLIN | (for_write ? POLLOUT : 0)), 0};
    const int n = poll(&p, 1, timeout_ms);
    PortReady ready;
    if (n <= 0) return ready;  // time-out, or a signal: the loop looks again
    ready.readable = (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    ready.writable = (p.revents & POLLOUT) != 0;
    return ready;
  }

  PortResult Read(char* buffer, size_t capacity) override {
    const ssize_t got = read(fd_, buffer, capacity);
    if (got > 0) return {PortResult::kOk, static_cast<size_t>(got), ""};
    if (got == 0) return Failure(EIO);  // end of file: the line hung up
    if (errno == EAGAIN || errno == EINTR) return {};
    return Failure(errno);
  }

  PortResult Write(std::string_view bytes) override {
    const ssize_t put = write(fd_, bytes.data(), bytes.size());
    if (put >= 0) return {PortResult::kOk, static_cast<size_t>(put), ""};
    if (errno == EAGAIN || errno == EINTR) return {};
    return Failure(errno);
  }

  PortResult Drain(int timeout_ms) override {
    const int64_t end = MonotonicMs() + timeout_ms;
    for (;;) {
      int queued = 0;
      if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0) return {};
      if (MonotonicMs() >= end) return {};
      poll(nullptr, 0, 10);
    }
  }

 private:
  int fd_;
  termios original_;
  std::unique_ptr<keldro::UucpLock> lock_;
};

OpenedLink Refused(const std::string& path, const std::string& reason) {
  return {nullptr, "cannot open " + path + ": " + reason};
}

}  // namespace

OpenedLink PosixPortOpener::Open(const std::string& path, int speed, bool rts_cts) {
  const speed_t constant = SpeedConstant(speed);
  if (constant == B0) return Refused(path, "unsupported line speed");
  auto lock = std::make_unique<keldro::UucpLock>();
  const std::string lock_error = lock->Acquire(lock_dir_, path);
  if (!lock_error.empty()) return Refused(path, lock_error);
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refused(path, strerror(errno));
  auto fail = [&](const char* what) {
    const std::string reason = what + std::string(strerror(errno));
    ioctl(fd, TIOCNXCL);
    close(fd);
    return Refused(path, reason);
  };
  if (!isatty(fd)) {
    errno = ENOTTY;
    return fail("not a serial port: ");
  }
  if (ioctl(fd, TIOCEXCL) != 0) return fail("cannot take it exclusively: ");
  termios original;
  if (tcgetattr(fd, &original) != 0) return fail("cannot read its settings: ");
  termios raw = original;
  cfmakeraw(&raw);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CLOCAL | CREAD | (rts_cts ? CRTSCTS : 0);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  cfsetispeed(&raw, constant);
  cfsetospeed(&raw, constant);
  keldro::GuardPort(fd, original);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    keldro::UnguardPort();
    return fail("cannot set it to raw 8N1: ");
  }
  int bits = TIOCM_DTR | TIOCM_RTS;  // a pseudo-terminal has none: no matter
  ioctl(fd, TIOCMBIS, &bits);
  return {std::make_unique<PosixPort>(fd, original, std::move(lock)), ""};
}

}  // namespace linktest
