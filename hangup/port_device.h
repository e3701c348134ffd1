// Which device KELDRO's port is: /dev/ttyS0 ... /dev/ttyS7 by number, or
// what COMA says.  ReadComa is pure; FindDevice reads sysfs for the classic
// "3f8,2" form.  Neither opens a device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keldro {

// A COMA value in the classic form: hexadecimal I/O base, comma, interrupt
// line (0 to 15).
struct ClassicPort {
  uint32_t io_base;
  int irq;
};
// Returns nothing when `text` is not of the classic form.
std::optional<ClassicPort> ParseClassicPort(const std::string& text);

// Where the port is: the device COMA names, else the serial port at COMA's
// I/O base, else the port number's ttyS device.
struct PortAddress {
  int16_t number = 0;  // 0 = first port
  std::string device;  // COMA's device path ("/..."), or empty
  std::optional<ClassicPort> classic;
  std::string coma;    // COMA as given, for messages
};

// Reads COMA (unset or empty: none) for port `number`: a value starting
// with "/" is the device itself, the classic form an I/O base; COMA applies
// whatever the number.  Returns nothing when COMA is malformed.
std::optional<PortAddress> ReadComa(int16_t number,
                                    const std::optional<std::string>& coma);

// The one line telling that `coma` is malformed (control bytes made
// visible).
std::string MalformedComaText(const std::string& coma);

struct DeviceChoice {
  std::string device;  // empty on failure
  std::string error;   // one line, on failure
};

// The device at `where`: ttyS<number> in `dev_dir` (normally /dev), COMA's
// device, or the serial device under `sysfs_tty_dir` (normally
// /sys/class/tty) whose I/O base the classic form gives.  Fails only when
// no device has that base.
DeviceChoice FindDevice(const PortAddress& where, const std::string& dev_dir,
                        const std::string& sysfs_tty_dir);

}  // namespace keldro
