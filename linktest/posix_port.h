// The serial port on Linux for linktest: every termios and poll call of
// linktest lives in posix_port.cc.
#pragma once

#include "linktest_app.h"

namespace linktest {

// Opens the device the way KELDRO does (UUCP lock in `lock_dir`,
// exclusive, never waiting for carrier, raw 8N1, modem lines ignored),
// with RTS/CTS on request.  The port's settings, the exclusive mark and
// the lock are put back when the Port is destroyed, and by KELDRO's exit
// guard when a signal ends the program.
class PosixPortOpener : public PortOpener {
 public:
  explicit PosixPortOpener(std::string lock_dir = "/var/lock") : lock_dir_(std::move(lock_dir)) {}
  OpenedLink Open(const std::string& path, int speed, bool rts_cts) override;

 private:
  std::string lock_dir_;
};

}  // namespace linktest
