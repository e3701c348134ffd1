// Codes of the serial port's status field (a signed 16-bit value, 0 = no
// fault) and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace base {

inline constexpr int16_t kPortOk = 0;
inline constexpr int16_t kPortReadFault = -1;   // a read failed, port still usable
inline constexpr int16_t kPortWriteFault = -2;  // a write failed
inline constexpr int16_t kPortNoDtr = -3;       // the device refused to change DTR
inline constexpr int16_t kPortPurgeFault = -4;  // discarding queued bytes failed
inline constexpr int16_t kPortGone = -5;        // the device went away (hang-up, EIO)
inline constexpr int16_t kPortWriteStalled = -6;  // the device took no data for too long

// A short text naming `status`; unknown values are named by number.
std::string StatusText(int16_t status);

}  // namespace base
