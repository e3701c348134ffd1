/*
 * Follows a COMA value to a device name in two steps: the classic-form parser alone, then ReadComa
 * feeding FindDevice. The second test builds a small directory tree in place of sysfs and passes
 * /test-dev as the device directory, so its results depend on no port of the machine.
 */
#include "port_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/processes.h"

namespace keldro {
namespace {

TEST(ParseClassicPortTest, TakesHexBaseCommaInterrupt) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t base;
    int irq;
  };
  // Several rows sit at a limit: interrupt 15 passes and 16 does not, the four digits of e000 pass
  // and the five of 12345 do not, and a base of 0 is refused.
  const Case cases[] = {
      {"3f8,2", true, 0x3f8, 2},    {"2F8,3", true, 0x2f8, 3},
      {"e000,15", true, 0xe000, 15}, {"3f8", false, 0, 0},
      {"3f8,", false, 0, 0},         {",4", false, 0, 0},
      {"xyz,4", false, 0, 0},        {"3f8,16", false, 0, 0},
      {"3f8;4", false, 0, 0},        {"12345,4", false, 0, 0},
      {" 3f8,4", false, 0, 0},       {"3f8,4 ", false, 0, 0},
      {"0,4", false, 0, 0},          {"3f8,-1", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseClassicPort(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed->io_base, c.base);
      EXPECT_EQ(parsed->irq, c.irq);
    }
  }
}

// A sysfs tty directory of our own: no device is ever opened.
TEST(ChooseDeviceTest, PortNumberOrComa) {
  const std::string sysfs = testing::TempDir("sysfs");
  const std::pair<const char*, const char*> ports[] = {
      {"ttyS0", "0x3F8"}, {"ttyS1", "0x2F8"}, {"ttyS2", "0x0"},
      {"ttyS3", "0x2E8"}, {"ttyUSB0", nullptr}};
  for (const auto& [name, base] : ports) {
    std::filesystem::create_directories(sysfs + "/" + name);
    // ttyUSB0 gets a directory without a port file, so the search by I/O base also meets an entry
    // that has no base to read.
    if (base) std::ofstream(sysfs + "/" + name + "/port") << base << "\n";
  }
  struct Case {
    int16_t port;
    std::optional<std::string> coma;
    std::string device;
    std::string error;  // from FindDevice, or the malformed COMA line
  };
  const std::string malformed = "\". Use an I/O base and interrupt as in "
                                "3f8,2, or a device as in /dev/ttyUSB0.";
  // The base wins over the number: port 5 with 2e8,4 must give ttyS3, whose port file holds 0x2E8.
  const Case cases[] = {
      {0, std::nullopt, "/test-dev/ttyS0", ""},
      {7, std::nullopt, "/test-dev/ttyS7", ""},
      {2, "", "/test-dev/ttyS2", ""},
      {0, "2f8,3", "/test-dev/ttyS1", ""},
      {5, "2e8,4", "/test-dev/ttyS3", ""},
      {3, "/dev/ttyUSB0", "/dev/ttyUSB0", ""},
      {0, "3e8,4", "", "No serial port at I/O base 0x3E8 (COMA=3e8,4)."},
      {0, "3f8", "", "COMA not set correctly: \"3f8" + malformed},
      {0, "com1\x1b[2J", "", "COMA not set correctly: \"com1^[[2J" + malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coma.value_or("(unset)"));
    const std::optional<PortAddress> where = ReadComa(c.port, c.coma);
    if (!where) {
      // Reading *c.coma relies on ReadComa accepting an unset COMA.
      EXPECT_EQ(MalformedComaText(*c.coma), c.error);
      EXPECT_EQ(c.device, "");
      continue;
    }
    const DeviceChoice choice = FindDevice(*where, "/test-dev", sysfs);
    EXPECT_EQ(choice.device, c.device);
    EXPECT_EQ(choice.error, c.error);
  }
}

}  // namespace
}  // namespace keldro
