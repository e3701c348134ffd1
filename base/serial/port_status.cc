/*
 * Turns a status code into a fixed text; the switch has no default, so an unlisted value reaches
 * the last return.
 */
#include "serial/port_status.h"

namespace base {

std::string StatusText(int16_t status) {
  switch (status) {
    case kPortOk: return "no fault";
    case kPortReadFault: return "read failed";
    case kPortWriteFault: return "write failed";
    case kPortNoDtr: return "DTR cannot be changed on this device";
    case kPortPurgeFault: return "purge failed";
    case kPortGone: return "the device has gone away";
    case kPortWriteStalled:
      return "the device has taken nothing for too long (flow control held off?)";
  }
  // A status of 7, for example, gives "fault 7".
  return "fault " + std::to_string(status);
}

}  // namespace base
