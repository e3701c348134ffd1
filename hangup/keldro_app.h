// Start-up of KELDRO: banner, port number, line speed, COMA, open, hang up.
// Pure apart from the services handed in: runs in process with fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port_device.h"
#include "services.h"

namespace keldro {

inline constexpr int32_t kDefaultSpeed = 2400;

// What the program was started with.
struct Invocation {
  std::vector<std::string> args;   // the arguments after the program name
  std::optional<std::string> dte;  // no value: DTE is not set
  std::optional<std::string> coma; // no value: COMA is not set
};

// What the command line, DTE and COMA ask for.
struct StartupChoice {
  enum Kind { kRun, kUsage, kBadSpeed, kBadComa, kHelp, kVersion } kind = kUsage;
  PortAddress port;  // port.number: 0 = first port
  int32_t speed = kDefaultSpeed;
};

// Reads the port number (only the first argument counts), then the line
// speed from DTE, then COMA; the first that is unusable decides the kind.
// "--help" or "-h", and "--version", count only as the sole argument.
StartupChoice ReadStartup(const Invocation& invocation);

// The whole run: prints the banner, then the usage note, the DTE lines or
// the COMA line, or opens the port and runs the hang-up procedure (the help
// or the version instead, without the banner).  Error lines of KELDRO's
// own begin with "KELDRO: ".  Returns the exit status.
int KeldroMain(const Invocation& invocation, PortOpener& opener, Timer& timer,
               Keyboard& keyboard, Console& console);

}  // namespace keldro
