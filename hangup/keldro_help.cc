/*
 * Both functions build a fresh string on each call and print nothing. The usage text is one
 * literal joined from adjacent pieces, so a line of output ends only where a piece holds \n, not
 * where the source line ends.
 */
#include "keldro_help.h"

#ifndef KELDRO_VERSION
#error "KELDRO_VERSION comes from the build (the project's version)"
#endif

namespace keldro {

std::string HelpText() {
  return "Usage: KELDRO PORT_NO\n"
         "Puts the modem on serial port PORT_NO (1 to 8: /dev/ttyS0 to "
         "/dev/ttyS7)\n"
         "back on hook: hang-up command, escapes and DTR drops, up to ten "
         "cycles.\n"
         "Escape stops it at the start of the next cycle.\n"
         "\n"
         "Environment:\n"
         "  DTE=SPEED   line speed: 2400 (default), 4800, 9600, 19200, 38400,\n"
         "              57600 or 115200\n"
         "  COMA=PORT   another port, whatever PORT_NO says: a device, or an "
         "I/O base\n"
         "              and interrupt line; in DOS SET COMA=3f8,2, in a Linux "
         "shell\n"
         "              COMA=3f8,2 KELDRO 1 or COMA=/dev/ttyUSB0 KELDRO 1 (or\n"
         "              export COMA=/dev/ttyUSB0 first)\n"
         "\n"
         "Exit status: 0 disconnected; 1 still connected, stopped with "
         "Escape or the\n"
         "device went away; 2 the port could not be used; 99 usage error, "
         "unusable\n"
         "DTE or malformed COMA.\n"
         "\n"
         "  -h, --help   show this text\n"
         "  --version    show the version\n";
}

// The leading std::string makes each + a string concatenation, as two bare literals cannot be
// added. KELDRO_VERSION has to come from the build as a quoted string; a bare number would not
// compile here.
std::string VersionText() { return std::string("KELDRO ") + KELDRO_VERSION + "\n"; }

}  // namespace keldro
