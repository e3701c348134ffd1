/*
 * Turns an address into a device, opens it and passes on the first error met as a status without a
 * port.
 */
#include "posix_port_opener.h"

#include "serial/serial_port_posix.h"

namespace keldro {

OpenOutcome PosixPortOpener::Open(const PortAddress& where, int32_t speed) {
  const DeviceChoice choice = FindDevice(where, "/dev", "/sys/class/tty");
  if (choice.device.empty()) return {nullptr, base::Status(base::StatusCode::kCannotRead, choice.error)};
  base::SerialOptions options;
  options.speed = speed;
  base::OpenedPort opened = base::OpenSerialDevice(choice.device, options);
  if (!opened.port) return {nullptr, opened.status};
  // Replaces the port of an earlier Open, whose pointer then dangles.
  port_ = std::move(opened.port);
  return {port_.get(), base::Status::Ok()};
}

}  // namespace keldro
