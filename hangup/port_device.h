// Which device a port number names: /dev/ttyS0 ... /dev/ttyS7, or what COMA
// says.  Reads sysfs for the classic "3f8,2" form; opens no device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keldro {

struct DeviceChoice {
  std::string device;  // empty on failure
  std::string error;   // one line, on failure
  int exit_status = 0; // on failure
};

// A COMA value in the classic form: hexadecimal I/O base, comma, interrupt
// line (0 to 15).  Returns nothing when `text` is not of that form.
struct ClassicPort {
  uint32_t io_base;
  int irq;
};
std::optional<ClassicPort> ParseClassicPort(const std::string& text);

// The device for `port_number` (0 = first): ttyS0 ... ttyS7 in `dev_dir`
// (normally /dev).  `coma` (unset or empty: no COMA) applies to every port
// number: a value starting with "/" is the device itself, the classic form
// selects the serial device under `sysfs_tty_dir` (normally
// /sys/class/tty) whose I/O base it is.  A
// malformed COMA fails with kExitUsage, a base no device has with
// kExitPortUnavailable.
DeviceChoice ChooseDevice(int16_t port_number,
                          const std::optional<std::string>& coma,
                          const std::string& dev_dir,
                          const std::string& sysfs_tty_dir);

}  // namespace keldro
