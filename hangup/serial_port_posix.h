// Opening a real serial port on Linux (the keldro_serial library): every
// termios and modem-line call of the project lives in serial_port_posix.cc.
//
// Usable by any program; it needs nothing of KELDRO's procedure:
//
//   keldro::SerialOptions options;
//   options.speed = 19200;
//   options.hardware_flow = true;                 // RTS/CTS
//   keldro::OpenedPort opened = keldro::OpenSerialDevice("/dev/ttyUSB0", options);
//   if (!opened.port) { report opened.error; }    // one line, nothing sent
//   opened.port->SendText(bytes);                 // serial_port.h
//   int n = opened.port->ReadBytes(buffer, sizeof buffer, 500);
//   opened.port->Close();                         // also on destruction
//
// Call InstallExitGuard() (exit_guard.h) once at start-up so that a signal
// that ends the program also restores the port and removes its lock file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serial_port.h"

namespace keldro {

struct SerialOptions {
  // Bits per second: 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600,
  // 115200, 230400 or 460800.
  int32_t speed = 2400;
  // RTS/CTS hardware flow control; off: no flow control at all.
  bool hardware_flow = false;
  // Where the UUCP lock file goes; a directory that does not exist means no
  // lock file (the port is still taken exclusively).
  std::string lock_dir = "/var/lock";
};

// A usable port, or no port and one line naming the device and the reason.
struct OpenedPort {
  std::unique_ptr<SerialPort> port;
  std::string error;
};

// Opens `device` (a path: /dev/ttyUSB0, /dev/pts/3, ...): never waits for
// carrier (O_NONBLOCK, O_NOCTTY; reads and writes then block in poll and
// write), takes the UUCP lock in `options.lock_dir` and the device
// exclusively (TIOCEXCL), sets raw 8N1 at `options.speed` with modem status
// lines ignored (CLOCAL) and RTS/CTS as asked, and raises DTR.  The
// original settings come back on Close, on destruction and (with the exit
// guard installed) on a signal.  On failure nothing has been sent, no lock
// is left and the settings are as they were.
OpenedPort OpenSerialDevice(const std::string& device,
                            const SerialOptions& options);

}  // namespace keldro
