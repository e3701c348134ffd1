// Start-up of KELDRO: banner, port number, line speed, open, hang up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services.h"

namespace keldro {

inline constexpr int32_t kDefaultSpeed = 2400;

// What the command line and DTE ask for.
struct StartupChoice {
  enum Kind { kRun, kUsage, kBadSpeed } kind = kUsage;
  int16_t port_number = 0;  // 0 = first port
  int32_t speed = kDefaultSpeed;
};

// Reads the port number from `args` (the arguments after the program name;
// only the first counts) and the line speed from `dte` (no value: DTE is
// not set).
StartupChoice ReadStartup(const std::vector<std::string>& args,
                          const std::optional<std::string>& dte);

// The whole run: prints the banner, then the usage note or the DTE lines,
// or opens the port and runs the hang-up procedure.  Returns the exit
// status.
int KeldroMain(const std::vector<std::string>& args,
               const std::optional<std::string>& dte, PortOpener& opener,
               Timer& timer, Keyboard& keyboard, Console& console);

}  // namespace keldro
