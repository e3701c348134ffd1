// The outside services KELDRO relies on: the serial port, the clock and
// pauses, the keyboard and the console.  The procedure, the reply wait and
// start-up see only these interfaces; the POSIX sides live in
// serial_port_posix.cc, timer_posix.cc and terminal_posix.cc, the fakes in
// testing/fake_services.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "port_status.h"

namespace keldro {

// ReadLine's result when the time-out ran out before the terminator came.
inline constexpr int kReadTimedOut = -8;

// An open serial port.  Operations that can fail leave a code in status();
// the caller clears it before an operation whose outcome it tests.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  int16_t status() const { return status_; }
  void ClearStatus() { status_ = kPortOk; }

  // Discards received bytes not yet read.
  virtual void PurgeInput() = 0;
  // Discards bytes queued but not yet sent.
  virtual void PurgeOutput() = 0;
  // Sends every byte of `text`, in order, nothing added.  A failure sets
  // status(); nothing reports how much went out.
  virtual void SendText(std::string_view text) = 0;
  // Reads until `terminator` (kept in the buffer) or until `size` - 1 bytes
  // came, for at most `timeout_ms`.  `buffer` then holds, zero-terminated,
  // what this read received.  Returns the number of bytes read, or
  // kReadTimedOut when the time-out ran out first (what came before is
  // still in the buffer).  A fault sets status() and returns at once.
  virtual int ReadLine(char* buffer, int size, int timeout_ms,
                       char terminator) = 0;
  // State 0 drops DTR.  A failure (a pseudo-terminal has no DTR) sets
  // status().
  virtual void SetDtr(int state) = 0;
  // Restores the port's original settings and releases it.  Safe to call
  // more than once.
  virtual void Close() = 0;

 protected:
  void set_status(int16_t code) { status_ = code; }

 private:
  int16_t status_ = kPortOk;
};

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

inline constexpr int kEscapeKey = 27;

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

// Open port's outcome: a usable port, or the one line saying why there is
// none and the exit status the program then ends with.
struct OpenedPort {
  std::unique_ptr<SerialPort> port;
  std::string error;
  int exit_status = 0;
};

// Opens port `port_number` (0 = first) at `speed` bits per second, DTR on.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  virtual OpenedPort Open(int16_t port_number, int32_t speed) = 0;
};

// What the procedure and the reply wait work with.
struct Services {
  SerialPort& port;
  Timer& timer;
  Keyboard& keyboard;
  Console& console;
};

}  // namespace keldro
