#include "serial/serial_port_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "guard/exit_guard.h"
#include "serial/line_buffer.h"
#include "serial/uucp_lock.h"

namespace base {
namespace {

// How long a read lets input gather once some has come.
constexpr int64_t kGatherMs = 20;

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

speed_t SpeedConstant(int32_t speed) {
  switch (speed) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
  }
  return B0;
}

// errno values that mean the device itself is gone (USB adapter pulled,
// pseudo-terminal's other side closed).
bool DeviceGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort(int fd, const termios& original, std::unique_ptr<UucpLock> lock,
                  int32_t stall_limit_ms)
      : fd_(fd), original_(original), lock_(std::move(lock)), stall_limit_ms_(stall_limit_ms) {}
  ~PosixSerialPort() override { Close(); }

  void PurgeInput() override {
    pending_.Clear();
    if (Usable() && tcflush(fd_, TCIFLUSH) != 0) Fail(errno, kPortPurgeFault);
  }

  void PurgeOutput() override {
    if (Usable() && tcflush(fd_, TCOFLUSH) != 0) Fail(errno, kPortPurgeFault);
  }

  void SendText(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t n = TryWrite(text);
      if (n < 0) return;
      if (n == 0) AwaitRoom();  // full
      text.remove_prefix(static_cast<size_t>(n));
    }
  }

  size_t WriteSome(std::string_view bytes) override {
    return static_cast<size_t>(std::max<ssize_t>(TryWrite(bytes), 0));
  }

  PortReadiness AwaitReady(bool for_room, int timeout_ms) override {
    PortReadiness ready;
    if (!Usable()) {
      set_fault(kPortGone);
      ready.input = true;
      return ready;
    }
    if (!pending_.empty()) {
      ready.input = true;
      timeout_ms = 0;  // only whether there is room as well
    }
    pollfd p{fd_, static_cast<short>(POLLIN | (for_room ? POLLOUT : 0)), 0};
    const int got = poll(&p, 1, std::max(timeout_ms, 0));
    if (got < 0) {
      if (errno != EINTR) {
        Fail(errno, kPortReadFault);
        ready.input = true;
      }
      return ready;
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) ready.input = true;
    ready.room = for_room && (p.revents & POLLOUT) != 0;
    // Waiting for room is waiting on a full device: the stall clock runs.
    if (ready.room) {
      full_since_ms_ = -1;
    } else if (for_room && !StillWithinStallLimit()) {
      ready.input = true;  // the fault, for the next read to tell
    }
    return ready;
  }

  int ReadLine(char* buffer, int size, int timeout_ms,
               char terminator) override {
    buffer[0] = '\0';
    if (!Usable()) {
      set_fault(kPortGone);
      return 0;
    }
    const int64_t deadline = MonotonicMs() + timeout_ms;
    int n = 0;
    for (;;) {
      // Take what has come, up to the terminator or a full buffer.
      const bool complete = pending_.MoveInto(buffer, n, size - 1, terminator);
      buffer[n] = '\0';
      if (complete) return n;
      const int64_t left = deadline - MonotonicMs();
      if (left <= 0) return kReadTimedOut;
      switch (AwaitInput(left, kGatherMs)) {
        case Input::kCame: break;
        case Input::kNone: continue;
        case Input::kFault: return n;
      }
    }
  }

  int ReadBytes(char* buffer, int size, int timeout_ms) override {
    if (!Usable()) {
      set_fault(kPortGone);
      return 0;
    }
    const int64_t deadline = MonotonicMs() + timeout_ms;
    for (;;) {
      if (!pending_.empty()) return pending_.TakeBytes(buffer, size);
      const int64_t left = std::max<int64_t>(deadline - MonotonicMs(), 0);
      const Input input = AwaitInput(left, 0);
      if (input == Input::kFault) return 0;
      if (input == Input::kNone && left == 0) return kReadTimedOut;
    }
  }

  bool AwaitSent(int timeout_ms) override {
    const int64_t deadline = MonotonicMs() + timeout_ms;
    for (;;) {
      int queued = 0;
      if (!Usable() || ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
      if (MonotonicMs() >= deadline) return false;
      poll(nullptr, 0, 10);  // a signal ends a slice early, not the wait
    }
  }

  int ModemLines() override {
    int bits = 0;
    if (!Usable() || ioctl(fd_, TIOCMGET, &bits) != 0) return -1;
    return bits;
  }

  void SetDtr(int state) override {
    if (!Usable()) {
      set_fault(kPortGone);
      return;
    }
    int bits = TIOCM_DTR;
    if (ioctl(fd_, state ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
      Fail(errno, kPortNoDtr);
    }
  }

  void Close() override {
    if (fd_ < 0) return;
    // What was handed over is meant to go: a goodbye written just before
    // the close must not be thrown away.
    const bool sent = AwaitSent(kCloseDrainMs);
    // Restored before the signal handler forgets the port, so that a
    // signal arriving meanwhile cannot leave it raw.
    tcsetattr(fd_, TCSANOW, &original_);
    // The exclusive mark outlives our descriptor while others hold the
    // device open: take it off.
    ioctl(fd_, TIOCNXCL);
    UnguardPort();
    // What is still queued is what a device holding CTS off never took,
    // and close() would otherwise wait up to the driver's closing time
    // (30 s) for it.  Only then: on a pseudo-terminal a flush also drops
    // bytes on their way to the other side.
    if (!sent) tcflush(fd_, TCOFLUSH);
    close(fd_);
    fd_ = -1;
    if (lock_) lock_->Release();
  }

 private:
  enum class Input { kCame, kNone, kFault };

  // Waits up to `left_ms` for input, lets it gather for `gather_ms` once it
  // came, and appends it to pending_.  kNone: nothing came (or a signal
  // cut the wait short); kFault: fault() is set.
  Input AwaitInput(int64_t left_ms, int64_t gather_ms) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left_ms));
    if (ready < 0) {
      if (errno == EINTR) return Input::kNone;
      Fail(errno, kPortReadFault);
      return Input::kFault;
    }
    if (ready == 0) return Input::kNone;
    if ((p.revents & POLLIN) == 0) {  // POLLHUP, POLLERR, POLLNVAL
      Fail(EIO, kPortGone);
      return Input::kFault;
    }
    // Let a fast stream gather for a moment, so that a modem pouring out
    // text costs one wake-up per batch of lines, not one per line.
    if (gather_ms > 0 && left_ms > 0) {
      poll(nullptr, 0, static_cast<int>(std::min(gather_ms, left_ms)));
    }
    char chunk[1024];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      pending_.Append(std::string_view(chunk, static_cast<size_t>(got)));
      return Input::kCame;
    }
    if (got == 0) {
      Fail(EIO, kPortGone);  // end of file: the line hung up
      return Input::kFault;
    }
    if (errno == EINTR || errno == EAGAIN) return Input::kNone;
    // A tty that fails a read after poll said it was readable is no longer
    // usable; retrying would only spin.
    Fail(errno, kPortGone);
    return Input::kFault;
  }

  // Hands the device what it takes of `bytes` now.  Returns the count, 0
  // when it is full, or -1 after a fault or the stall limit (fault() set).
  ssize_t TryWrite(std::string_view bytes) {
    if (!Usable()) {
      set_fault(kPortGone);
      return -1;
    }
    if (bytes.empty()) return 0;
    // A pseudo-terminal can refuse a large write while it still takes a
    // smaller one (and poll says there is room): offer less, down to one
    // byte, before calling the line full.
    ssize_t n = -1;
    for (size_t offer = bytes.size(); offer > 0; offer /= 2) {
      n = write(fd_, bytes.data(), offer);
      if (n >= 0 || errno != EAGAIN) break;
    }
    if (n > 0) {
      full_since_ms_ = -1;
      return n;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return StillWithinStallLimit() ? 0 : -1;
    Fail(n < 0 ? errno : EIO, kPortWriteFault);
    return -1;
  }

  // Waits until the device takes output again, at most a tenth of a
  // second (a signal ends the wait early).
  void AwaitRoom() {
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 100);
  }

  // A write found the device full: starts the stall clock.  Returns false
  // (fault() set to kPortWriteStalled) once the clock has run for the
  // stall limit, true before.
  bool StillWithinStallLimit() {
    if (stall_limit_ms_ <= 0) return true;
    const int64_t now = MonotonicMs();
    if (full_since_ms_ < 0) full_since_ms_ = now;
    if (now - full_since_ms_ < stall_limit_ms_) return true;
    set_fault(kPortWriteStalled);
    return false;
  }

  bool Usable() const { return fd_ >= 0 && !gone_; }

  // Records a failure: a device that has gone is marked so that nothing
  // more is tried on it.
  void Fail(int error, int16_t code) {
    if (code == kPortGone || DeviceGone(error)) {
      gone_ = true;
      set_fault(kPortGone);
    } else {
      set_fault(code);
    }
  }

  int fd_;
  termios original_;
  std::unique_ptr<UucpLock> lock_;
  LineBuffer pending_;  // received, not yet handed out
  bool gone_ = false;
  int64_t stall_limit_ms_;     // 0: no limit
  int64_t full_since_ms_ = -1;  // when writes began to find the device full
};

OpenedPort Failure(const std::string& device, const std::string& reason) {
  return {nullptr, Status(StatusCode::kCannotRead, "Cannot open " + device + ": " + reason + ".")};
}

}  // namespace

std::string DefaultLockDir() {
  const char* dir = getenv("SERIAL_LOCK_DIR");
  return dir != nullptr && *dir != '\0' ? dir : "/var/lock";
}

OpenedPort OpenSerialDevice(const std::string& device,
                            const SerialOptions& options) {
  const speed_t speed_constant = SpeedConstant(options.speed);
  if (speed_constant == B0) return Failure(device, "unsupported line speed");

  auto lock = std::make_unique<UucpLock>();
  const Status locked = lock->Acquire(options.lock_dir, device);
  if (!locked.ok()) return Failure(device, locked.message());

  const int fd =
      open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const Status s = ErrnoStatus(StatusCode::kCannotRead, "Cannot open " + device, errno);
    return {nullptr, Status(s.code(), s.message() + ".")};
  }
  // "WHAT: the system's reason" for the errno of the step that failed.
  auto why = [](const char* what) { return ErrnoStatus(StatusCode::kCannotRead, what, errno).message(); };
  auto fail = [&](const std::string& reason) {
    ioctl(fd, TIOCNXCL);
    close(fd);
    return Failure(device, reason);
  };
  if (!isatty(fd)) return fail("not a serial port");
  // Released with the descriptor, on Close and on every way out.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return fail(errno == EWOULDBLOCK ? std::string("in use by another program (it holds the port's flock)")
                                     : why("cannot take its flock"));
  }
  if (ioctl(fd, TIOCEXCL) != 0) return fail(why("cannot take it exclusively"));
  termios original;
  if (tcgetattr(fd, &original) != 0) return fail(why("cannot read its settings"));

  termios raw = original;
  cfmakeraw(&raw);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CLOCAL | CREAD;
  if (options.hardware_flow) raw.c_cflag |= CRTSCTS;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  cfsetispeed(&raw, speed_constant);
  cfsetospeed(&raw, speed_constant);
  GuardPort(fd, original);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    UnguardPort();
    return fail(why("cannot set it to raw 8N1"));
  }
  // The descriptor stays non-blocking: reads wait in poll, and a write
  // that finds the device full returns at once (SendText waits in poll),
  // so that a signal or the stall limit can end the wait.
  // DTR on.  A device without modem lines (a pseudo-terminal) refuses;
  // that shows later, when the procedure drops DTR.
  int bits = TIOCM_DTR;
  ioctl(fd, TIOCMBIS, &bits);
  return {std::make_unique<PosixSerialPort>(fd, original, std::move(lock),
                                             options.write_stall_ms),
          Status::Ok()};
}

}  // namespace base
