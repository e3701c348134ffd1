// The outside services KELDRO relies on: the serial port (serial_port.h),
// the clock and pauses, the keyboard, the console and opening the port.  The
// procedure, the reply wait and start-up see only these interfaces; the
// POSIX sides live in serial_port_posix.cc, posix_port_opener.cc,
// timer_posix.cc and terminal_posix.cc, the fakes in
// testing/fake_services.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "key_parser.h"
#include "port_device.h"
#include "serial/serial_port.h"
#include "status/status.h"

namespace keldro {

// Pauses and the millisecond clock.
class Timer {
 public:
  virtual ~Timer() = default;
  // Waits `units` pause units (kPauseUnitMs each).
  virtual void Pause(int units) = 0;
  // A monotonic count of milliseconds; it wraps after 49 days.
  virtual uint32_t Clock() = 0;
};

// Length of one pause unit: a PC timer tick, so that Pause 20 (1.1 s)
// outlasts a modem's default escape guard time of one second.
inline constexpr int kPauseUnitMs = 55;

// The keyboard, tested once per hang-up cycle for Escape.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key press is waiting.
  virtual bool KeyWaiting() = 0;
  // Takes one waiting key: its character code, 27 for Escape.
  virtual int ReadKey() = 0;
};

// The console.  Text handed over is plain: modem replies are made harmless
// (visible_text.h) before they get here.
class Console {
 public:
  virtual ~Console() = default;
  // Prints `text` and a line end.
  virtual void Line(std::string_view text) = 0;
  // Prints `text` without a line end.
  virtual void Text(std::string_view text) = 0;
  // Shows `text` as one error line.
  virtual void ErrorLine(std::string_view text) = 0;
};

// Open port's outcome: a usable port, owned by the opener and open until
// the opener goes (or the port is closed), or the one line saying why there
// is none.
struct OpenOutcome {
  base::SerialPort* port = nullptr;
  base::Status status;  // its message: the line, when there is no port
};

// Opens the port at `where` at `speed` bits per second, DTR on.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  virtual OpenOutcome Open(const PortAddress& where, int32_t speed) = 0;
};

// What the procedure and the reply wait work with.
struct Services {
  base::SerialPort& port;
  Timer& timer;
  Keyboard& keyboard;
  Console& console;
};

}  // namespace keldro
