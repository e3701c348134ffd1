#include "posix_port.h"

#include <sys/ioctl.h>

#include <memory>

#include "serial/serial_port_posix.h"

namespace linktest {
namespace {

// linktest's Port on a base::SerialPort.  Nothing waits longer than
// asked: Wait polls for input and, when there is something to send, for
// room; Write hands over what fits now.  A line that takes nothing for
// `stall_ms` (a modem holding CTS off) fails the next Write.
class KeldroPort : public Port {
 public:
  KeldroPort(std::unique_ptr<base::SerialPort> port, int stall_ms)
      : port_(std::move(port)), stall_ms_(stall_ms) {}
  ~KeldroPort() override { port_->Close(); }

  PortReady Wait(bool for_write, int timeout_ms) override {
    PortReady ready;
    if (!failed()) {
      const base::PortReadiness found =
          port_->AwaitReady(for_write, inbox_.empty() ? timeout_ms : 0);
      if (found.input) Fill();
      ready.writable = found.room && !failed();
    }
    ready.readable = !inbox_.empty() || failed();
    return ready;
  }

  PortResult Read(char* buffer, size_t capacity) override {
    if (inbox_.empty() && failed()) return Failure();
    const size_t n = std::min(capacity, inbox_.size());
    inbox_.copy(buffer, n);
    inbox_.erase(0, n);
    return {PortResult::kOk, n, ""};
  }

  PortResult Write(std::string_view bytes) override {
    if (failed()) return Failure();
    const size_t n = port_->WriteSome(bytes);
    if (failed()) return Failure();
    return {PortResult::kOk, n, ""};
  }

  PortResult Drain(int timeout_ms) override {
    if (port_->AwaitSent(timeout_ms)) return {};
    return {PortResult::kFailed, 0,
            "output not taken within " + std::to_string(timeout_ms / 1000) + " s"};
  }

  int Carrier() override {
    const int lines = port_->ModemLines();
    return lines < 0 ? -1 : (lines & TIOCM_CD) != 0;
  }

 private:
  friend base::SerialPort* linktest::SerialPortOf(Port& port);
  bool failed() const { return port_->status() != base::kPortOk; }

  // Takes what has come (after AwaitReady found it: no wait).
  void Fill() {
    char buffer[4096];
    const int n = port_->ReadBytes(buffer, sizeof buffer, 0);
    if (n > 0) inbox_.append(buffer, static_cast<size_t>(n));
  }

  PortResult Failure() const {
    PortResult r;
    const int16_t status = port_->status();
    r.code = status == base::kPortGone ? PortResult::kGone : PortResult::kFailed;
    if (status == base::kPortGone) {
      r.reason = "the device has gone away";
    } else if (status == base::kPortWriteStalled) {
      r.reason = "the port has taken nothing for " + std::to_string(stall_ms_ / 1000) +
                 " s (flow control held off: a stalled modem, or CTS not wired?)";
    } else {
      r.reason = base::StatusText(status);
    }
    return r;
  }

  std::unique_ptr<base::SerialPort> port_;
  int stall_ms_;
  std::string inbox_;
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
