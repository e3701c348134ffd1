// An open serial port, as KELDRO and other programs of the project use it.
// In the base_serial library (see serial_port_posix.h for opening a
// real one); it knows nothing of KELDRO's procedure.
#pragma once

#include <cstdint>
#include <string_view>

#include "serial/port_fault.h"
#include "status/status.h"

namespace base {

// ReadLine's and ReadBytes' result when the time-out ran out first.
inline constexpr int kReadTimedOut = -8;

// How long Close waits for queued output to leave before it discards it.
inline constexpr int kCloseDrainMs = 2000;

// What SerialPort::AwaitReady found.
struct PortReadiness {
  bool input = false;  // bytes to read, or a fault (fault() set)
  bool room = false;   // the device takes more output now
};

// Operations that can fail leave their fault in fault() (port_fault.h),
// where it stays until the caller clears it: the caller clears it before an
// operation whose outcome it tests.  Once the device has gone away
// (kPortGone) every later operation fails at once.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The fault left by an operation since the last ClearFault(); ok when
  // none.
  const Status& fault() const { return fault_; }
  void ClearFault() { fault_ = Status::Ok(); }

  // Discards received bytes not yet read.
  virtual void PurgeInput() = 0;
  // Discards bytes queued but not yet sent.
  virtual void PurgeOutput() = 0;
  // Sends every byte of `text` (any bytes, NUL included), in order, nothing
  // added; returns when all went to the device, waiting while it is full.
  // A failure, or a device that takes nothing for the port's stall limit
  // (kPortWriteStalled), sets fault(); nothing reports how much went out.
  virtual void SendText(std::string_view text) = 0;
  // Hands the device as much of `bytes` as it takes now, never waiting;
  // returns how many it took (0 while it is full).  A failure sets
  // fault() and returns 0; so does a device that has taken nothing for the
  // port's stall limit while bytes were offered (kPortWriteStalled).
  virtual size_t WriteSome(std::string_view bytes) = 0;
  // Waits up to `timeout_ms` until input has come (bytes read ahead
  // included) or, with `for_room`, until the device takes more output;
  // returns at once when either already holds.  A signal ends the wait
  // early with nothing found.  A fault sets fault() and is reported as
  // input, so that the next read tells it; waiting for room on a device
  // that has taken nothing for the stall limit is such a fault
  // (kPortWriteStalled).
  virtual PortReadiness AwaitReady(bool for_room, int timeout_ms) = 0;
  // Reads until `terminator` (kept in the buffer) or until `size` - 1 bytes
  // came, for at most `timeout_ms`.  `buffer` then holds, zero-terminated,
  // what this read received.  Returns the number of bytes read, or
  // kReadTimedOut when the time-out ran out first (what came before is
  // still in the buffer).  A fault sets fault() and returns at once.
  virtual int ReadLine(char* buffer, int size, int timeout_ms,
                       char terminator) = 0;
  // Reads what has come, 1 to `size` bytes, waiting up to `timeout_ms` for
  // the first (0: only what is there already).  Returns the count, or
  // kReadTimedOut when nothing came; a fault sets fault() and returns 0.
  // Bytes left over by ReadLine come first.
  virtual int ReadBytes(char* buffer, int size, int timeout_ms) = 0;
  // Waits at most `timeout_ms` until every byte handed over has left the
  // device (its output queue is empty); returns whether it has.  Nothing
  // is discarded.
  virtual bool AwaitSent(int timeout_ms) { (void)timeout_ms; return true; }
  // The modem lines (TIOCM_* bits), or -1 when the device has none (a
  // pseudo-terminal) or has gone.
  virtual int ModemLines() { return -1; }
  // State 0 drops DTR, anything else raises it.  A failure (a
  // pseudo-terminal has no DTR) sets fault().
  virtual void SetDtr(int state) = 0;
  // Lets output still queued leave for a moment (at most kCloseDrainMs),
  // then restores the port's original settings and releases it (lock
  // file, exclusive mark); only output the device did not take by then is
  // discarded.  Safe to call more than once.
  virtual void Close() = 0;

 protected:
  void set_fault(int16_t code) { fault_ = PortFault(code); }
  void set_fault(const Status& fault) { fault_ = fault; }  // another port's

 private:
  Status fault_;
};

}  // namespace base
