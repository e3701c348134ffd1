// The body of KELDRO: brings the modem on hook by ever stronger means.
#pragma once

#include "services.h"

namespace keldro {

inline constexpr int kHangUpCycles = 10;

// Runs the hang-up procedure on the open port and closes the port on every
// way out.  Returns the exit status: 0 when a hang-up command drew "OK",
// 1 when ten cycles failed, the user pressed Escape or the device went away.
int HangUp(Services services);

}  // namespace keldro
