/*
 * Checks lock file names against a table of device paths, including nested ones below /dev and one
 * outside it, which loses only its leading slash.
 */
#include "uucp_lock.h"

#include <gtest/gtest.h>

namespace keldro {
namespace {

TEST(LockFileNameTest, NamesTheDeviceBelowDev) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/ttyACM1", "LCK..ttyACM1"},
      {"/dev/ttyUSB0", "LCK..ttyUSB0"},
      {"/dev/pts/3", "LCK..pts_3"},
      {"/dev/serial/by-id/usb-modem", "LCK..serial_by-id_usb-modem"},
      {"/tmp/x/port", "LCK..tmp_x_port"},
  };
  for (const auto& [device, name] : cases) EXPECT_EQ(LockFileName(device), name);
}

}  // namespace
}  // namespace keldro
