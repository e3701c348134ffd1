// The serial port for linktest: the foundation's serial library
// (base/serial) opens, locks and restores it; this file adapts it to
// linktest's Port.
#pragma once

#include "linktest_app.h"

namespace base {
class SerialPort;
}

namespace linktest {

// The serial port under a Port that PosixPortOpener made, for KELDRO's
// hang-up procedure; nullptr for any other Port.
base::SerialPort* SerialPortOf(Port& port);

// Opens the device through base::OpenSerialDevice: UUCP lock in
// `lock_dir` (empty: $SERIAL_LOCK_DIR, else /var/lock), the port's flock, exclusive, never waiting for carrier, raw 8N1, modem lines
// ignored, RTS/CTS on request, writes failing after `stall_ms` without
// progress.  The port's settings, the exclusive mark
// and the lock come back when the Port is destroyed, and through the exit
// guard (base/guard) when a signal ends the program.
class PosixPortOpener : public PortOpener {
 public:
  explicit PosixPortOpener(std::string lock_dir = "") : lock_dir_(std::move(lock_dir)) {}
  OpenedLink Open(const std::string& path, int speed, bool rts_cts, int stall_ms) override;

 private:
  std::string lock_dir_;
};

}  // namespace linktest
