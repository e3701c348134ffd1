// KELDRO's exit statuses (the README lists them).
#pragma once

namespace keldro {

inline constexpr int kExitDisconnected = 0;
inline constexpr int kExitStillConnected = 1;  // ten cycles, Escape, device lost
inline constexpr int kExitPortUnavailable = 2; // cannot open, lock or find the port
inline constexpr int kExitShown = 0;           // --help or --version shown
inline constexpr int kExitUsage = 99;          // command line, DTE or COMA unusable

}  // namespace keldro
