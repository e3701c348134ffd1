#include "posix_port.h"

#include <memory>

#include "serial_port_posix.h"

namespace linktest {
namespace {

// linktest's Port on a keldro::SerialPort.  Writes go out whole
// (SendText returns once the driver has taken every byte: the sender's
// window is kept below a UART driver's 4 KB buffer, so that this does not
// wait); reads take what has come.
class KeldroPort : public Port {
 public:
  explicit KeldroPort(std::unique_ptr<keldro::SerialPort> port) : port_(std::move(port)) {}
  ~KeldroPort() override { port_->Close(); }

  PortReady Wait(bool for_write, int timeout_ms) override {
    if (inbox_.empty() && !failed()) Fill(for_write ? 0 : timeout_ms);
    PortReady ready;
    ready.readable = !inbox_.empty() || failed();
    ready.writable = for_write && !failed();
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
    port_->SendText(bytes);
    if (port_->status() != keldro::kPortOk) return Failure();
    return {PortResult::kOk, bytes.size(), ""};
  }

  // Closing the port lets the driver send what it still holds.
  PortResult Drain(int) override { return {}; }

 private:
  bool failed() const { return port_->status() != keldro::kPortOk; }

  void Fill(int timeout_ms) {
    char buffer[4096];
    const int n = port_->ReadBytes(buffer, sizeof buffer, timeout_ms);
    if (n > 0) inbox_.append(buffer, static_cast<size_t>(n));
  }

  PortResult Failure() const {
    PortResult r;
    const int16_t status = port_->status();
    r.code = status == keldro::kPortGone ? PortResult::kGone : PortResult::kFailed;
    r.reason = status == keldro::kPortGone ? "the device has gone away"
                                            : keldro::StatusText(status);
    return r;
  }

  std::unique_ptr<keldro::SerialPort> port_;
  std::string inbox_;
};

}  // namespace

OpenedLink PosixPortOpener::Open(const std::string& path, int speed, bool rts_cts) {
  keldro::SerialOptions options;
  options.speed = speed;
  options.hardware_flow = rts_cts;
  options.lock_dir = lock_dir_;
  keldro::OpenedPort opened = keldro::OpenSerialDevice(path, options);
  if (!opened.port) return {nullptr, opened.error};
  return {std::make_unique<KeldroPort>(std::move(opened.port)), ""};
}

}  // namespace linktest
