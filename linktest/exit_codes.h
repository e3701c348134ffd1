// linktest's exit statuses (the help text and the manual list them).
#pragma once

namespace linktest {

inline constexpr int kExitDone = 0;
inline constexpr int kExitLinkFailed = 1;    // damaged data, silence, no call
inline constexpr int kExitPortUnusable = 2;  // cannot open, lock or set the port
inline constexpr int kExitTableUnusable = 3; // the table exists or cannot be written
inline constexpr int kExitUsage = 99;

}  // namespace linktest
