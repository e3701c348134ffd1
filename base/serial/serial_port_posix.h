// Opening a real serial port on Linux (the base_serial library): every
// termios and modem-line call of the project lives in serial_port_posix.cc.
//
// Usable by any program; it needs nothing of KELDRO's procedure:
//
//   base::SerialOptions options;
//   options.speed = 19200;
//   options.hardware_flow = true;                 // RTS/CTS
//   base::OpenedPort opened = base::OpenSerialDevice("/dev/ttyUSB0", options);
//   if (!opened.port) { report opened.status.message(); }  // one line, nothing sent
//   opened.port->SendText(bytes);                 // serial_port.h
//   size_t put = opened.port->WriteSome(bytes);   // or: what fits now
//   int n = opened.port->ReadBytes(buffer, sizeof buffer, 500);
//   opened.port->Close();                         // also on destruction
//
// Call InstallExitGuard() (guard/exit_guard.h) once at start-up so that a signal
// that ends the program also restores the port and removes its lock file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serial/serial_port.h"
#include "status/status.h"

namespace base {

// The folder of UUCP lock files: $SERIAL_LOCK_DIR when set and not empty
// (tests give each run a folder of its own), else /var/lock.
std::string DefaultLockDir();

struct SerialOptions {
  // Bits per second: 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600,
  // 115200, 230400 or 460800.
  int32_t speed = 2400;
  // RTS/CTS hardware flow control; off: no flow control at all.
  bool hardware_flow = false;
  // Where the UUCP lock file goes; a directory that does not exist means no
  // lock file (the port is still taken exclusively).
  std::string lock_dir = DefaultLockDir();
  // How long the device may take no output, while some is waiting to go,
  // before writes fail with kPortWriteStalled (a modem holding CTS off);
  // 0: writes wait as long as the device needs.
  int32_t write_stall_ms = 0;
};

// A usable port, or no port and a failure whose message is one line naming
// the device and the reason ("Cannot open DEVICE: REASON.").
struct OpenedPort {
  std::unique_ptr<SerialPort> port;
  Status status;
};

// Opens `device` (a path: /dev/ttyUSB0, /dev/pts/3, ...): never waits for
// carrier (O_NONBLOCK, O_NOCTTY; the descriptor stays non-blocking, and
// reads and SendText wait in poll), takes the UUCP lock in `options.lock_dir`, the
// device's flock (LOCK_EX, as picocom and other terminal programs take it;
// a port another program holds so is refused) and the device exclusively
// (TIOCEXCL), sets raw 8N1 at `options.speed` with modem status
// lines ignored (CLOCAL) and RTS/CTS as asked, and raises DTR.  The
// original settings come back on Close, on destruction and (with the exit
// guard installed) on a signal.  On failure nothing has been sent, no lock
// is left and the settings are as they were.
OpenedPort OpenSerialDevice(const std::string& device,
                            const SerialOptions& options);

}  // namespace base
