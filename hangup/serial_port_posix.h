// The serial port on Linux: every termios and modem-line call of KELDRO
// lives in serial_port_posix.cc.
#pragma once

#include <string>

#include "services.h"

namespace keldro {

// Opens `device` at `speed`: never waits for carrier, takes the UUCP lock
// in `lock_dir` and the device exclusively, sets raw 8N1 with modem lines
// ignored for reading, raises DTR.  On failure nothing has been sent, no
// lock is left and `error` names the device and the reason.
OpenedPort OpenSerialDevice(const std::string& device, int32_t speed,
                            const std::string& lock_dir);

// Open port as KELDRO does it: COMA (read from the environment at open)
// or the port number picks the device, locks go to /var/lock.
class PosixPortOpener : public PortOpener {
 public:
  OpenedPort Open(int16_t port_number, int32_t speed) override;
};

}  // namespace keldro
