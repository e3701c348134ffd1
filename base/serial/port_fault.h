// A serial port's faults.  A fault is a Status of code kPortFault whose
// detail() says which fault it is (one of the codes below, a signed 16-bit
// value, never 0) and whose message names it in a few words.  A port keeps
// its fault until the caller clears it (serial_port.h): KELDRO's procedure
// clears it before an operation whose outcome it tests and reads it after.
#pragma once

#include <cstdint>

#include "status/status.h"

namespace base {

inline constexpr int16_t kPortReadFault = -1;   // a read failed, port still usable
inline constexpr int16_t kPortWriteFault = -2;  // a write failed
inline constexpr int16_t kPortNoDtr = -3;       // the device refused to change DTR
inline constexpr int16_t kPortPurgeFault = -4;  // discarding queued bytes failed
inline constexpr int16_t kPortGone = -5;        // the device went away (hang-up, EIO)
inline constexpr int16_t kPortWriteStalled = -6;  // the device took no data for too long

// The fault `code`: kPortFault, the code as detail(), a short text naming
// it (an unknown code is named by number).
Status PortFault(int16_t code);

}  // namespace base
