// Open port as KELDRO does it on Linux: the address becomes a device
// (port_device.h), which keldro_serial opens with its lock in /var/lock.
#pragma once

#include <memory>

#include "serial/serial_port.h"
#include "services.h"

namespace keldro {

class PosixPortOpener : public PortOpener {
 public:
  // The port stays open until Close or until this opener goes.
  OpenOutcome Open(const PortAddress& where, int32_t speed) override;

 private:
  std::unique_ptr<base::SerialPort> port_;
};

}  // namespace keldro
