/*
 * Builds a fault's Status from its code: a fixed text for a known code, and the code itself passed
 * along as the detail.
 */
#include "serial/port_fault.h"

#include <string>

namespace base {
namespace {

std::string FaultText(int16_t code) {
  switch (code) {
    case kPortReadFault: return "read failed";
    case kPortWriteFault: return "write failed";
    case kPortNoDtr: return "DTR cannot be changed on this device";
    case kPortPurgeFault: return "purge failed";
    case kPortGone: return "the device has gone away";
    case kPortWriteStalled:
      return "the device has taken nothing for too long (flow control held off?)";
  }
  // The 16-bit code is promoted to int, so -9 reads "fault -9".
  return "fault " + std::to_string(code);
}

}  // namespace

Status PortFault(int16_t code) { return Status(StatusCode::kPortFault, FaultText(code), code); }

}  // namespace base
