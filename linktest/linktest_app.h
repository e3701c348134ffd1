// One run of linktest, on the services of services.h: the port opened,
// the call made, the role played, the call hung up, the table written.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "services.h"

namespace linktest {

struct OpenedLink {
  std::unique_ptr<Port> port;  // null on failure
  base::Status status;         // its message: one line naming the device and the reason
  bool modem_lines = true;     // false: the port has none (RTS/CTS cannot work)
};

// Opens a port by path: locked, exclusive, raw 8N1 at `speed`, RTS/CTS on
// request; its settings come back when the Port is destroyed.  A line that
// takes nothing for `stall_ms` while bytes wait to go out fails the next
// Write.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  virtual OpenedLink Open(const std::string& path, int speed, bool rts_cts,
                          int stall_ms) = 0;
};

struct AppServices {
  PortOpener& opener;
  Clock& clock;
  StopSignals& signals;
  Console& console;
  TableFiles& files;
  std::string when;  // the local date and time, for the default title
};

struct AppResult {
  int exit_status = 0;
  int signal = 0;  // when not 0 the program ends by this signal
};

// Runs linktest send or answer.  Every failure is one line on the
// console's error stream, starting "linktest: ".
AppResult RunLinktest(const Options& options, AppServices& services);

}  // namespace linktest
