#include "posix_port.h"

#include <sys/ioctl.h>

#include <memory>

#include "serial/serial_port_posix.h"

namespace linktest {
namespace {

// linktest's Port on a base::SerialPort.  Nothing waits longer than
// asked: Wait polls for input and, when there is something to send, for
// room; Write hands over what fits now.  A line that takes nothing for
// `stall_ms` (a modem holding CTS off) fails the next Write.  Bytes read
// wait in the serial port's own buffer until Read takes them.
class KeldroPort : public Port {
 public:
  KeldroPort(std::unique_ptr<base::SerialPort> port, int stall_ms)
      : port_(std::move(port)), stall_ms_(stall_ms) {}
  ~KeldroPort() override { port_->Close(); }

  PortReady Wait(bool for_write, int timeout_ms) override {
    PortReady ready;
    if (!failed()) {
      const base::PortReadiness found = port_->AwaitReady(for_write, timeout_ms);
      ready.readable = found.input;
      ready.writable = found.room && !failed();
    }
    ready.readable = ready.readable || failed();
    return ready;
  }

  // What has come, from the serial port's one read buffer.
  base::Status Read(char* buffer, size_t capacity, size_t* count) override {
    *count = 0;
    if (failed()) return Failure();
    const int n = port_->ReadBytes(buffer, static_cast<int>(capacity), 0);
    if (failed()) return Failure();
    if (n > 0) *count = static_cast<size_t>(n);
    return base::Status::Ok();
  }

  base::Status Write(std::string_view bytes, size_t* count) override {
    *count = 0;
    if (failed()) return Failure();
    const size_t n = port_->WriteSome(bytes);
    if (failed()) return Failure();
    *count = n;
    return base::Status::Ok();
  }

  base::Status Drain(int timeout_ms) override {
    if (port_->AwaitSent(timeout_ms)) return base::Status::Ok();
    return base::Status(base::StatusCode::kInternal,
                        "output not taken within " + std::to_string(timeout_ms / 1000) + " s");
  }

  int Carrier() override {
    const int lines = port_->ModemLines();
    return lines < 0 ? -1 : (lines & TIOCM_CD) != 0;
  }

 private:
  friend base::SerialPort* linktest::SerialPortOf(Port& port);
  bool failed() const { return !port_->fault().ok(); }

  // The port's fault as one line.
  base::Status Failure() const {
    std::string reason = port_->fault().message();
    if (port_->fault().detail() == base::kPortWriteStalled) {
      reason = "the port has taken nothing for " + std::to_string(stall_ms_ / 1000) +
               " s (flow control held off: a stalled modem, or CTS not wired?)";
    }
    return base::Status(base::StatusCode::kInternal, reason);
  }

  std::unique_ptr<base::SerialPort> port_;
  int stall_ms_;
};

}  // namespace

base::SerialPort* SerialPortOf(Port& port) {
  auto* keldro_port = dynamic_cast<KeldroPort*>(&port);
  return keldro_port ? keldro_port->port_.get() : nullptr;
}

OpenedLink PosixPortOpener::Open(const std::string& path, int speed, bool rts_cts,
                                 int stall_ms) {
  base::SerialOptions options;
  options.speed = speed;
  options.hardware_flow = rts_cts;
  if (!lock_dir_.empty()) options.lock_dir = lock_dir_;
  options.write_stall_ms = stall_ms;
  base::OpenedPort opened = base::OpenSerialDevice(path, options);
  if (!opened.port) return {nullptr, opened.status};
  const bool modem_lines = opened.port->ModemLines() >= 0;
  return {std::make_unique<KeldroPort>(std::move(opened.port), stall_ms), base::Status::Ok(),
          modem_lines};
}

}  // namespace linktest
