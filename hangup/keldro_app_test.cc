// Start-up in process: the command line, DTE and COMA, read by the
// application, with a fake port opener and a scripted modem.
#include "keldro_app.h"

#include <gtest/gtest.h>

#include "testing/fake_services.h"
#include "testing/program_text.h"

namespace keldro {
namespace {

using testing::kBanner;
using testing::kDteLines;
using testing::kUsage;
using testing::FakeWorld;
using testing::ModemBehaviour;

const std::string kDisconnected =
    "Setting Q0V1\nOK\nTrying ATH0, if we get an OK, we are done.\nOK\n\n\n"
    "Dis-connected.\n";

struct AppCase {
  const char* name;
  Invocation invocation;
  std::string out;  // after the banner
  std::string err;
  int status;
  // What the opener was asked for (when it was asked).
  int16_t number;
  std::string device;
  uint32_t io_base;
  int32_t speed;
};

const AppCase kAppCases[] = {
    {"NoArgument", {{}, {}, {}}, kUsage, "", 99, 0, "", 0, 0},
    {"Nine", {{"9"}, {}, {}}, kUsage, "", 99, 0, "", 0, 0},
    {"UsageBeforeDteAndComa", {{"x"}, "300", "bad"}, kUsage, "", 99, 0, "", 0, 0},
    {"DteRefused", {{"1"}, "67936", {}}, "", kDteLines, 99, 0, "", 0, 0},
    {"DteBeforeComa", {{"1"}, "", "bad"}, "", kDteLines, 99, 0, "", 0, 0},
    {"ComaMalformed", {{"1"}, {}, "e000"}, "",
     "KELDRO: COMA not set correctly: \"e000\". Use an I/O base and interrupt as in "
     "3f8,2, or a device as in /dev/ttyUSB0.\n",
     99, 0, "", 0, 0},
    {"PortNumber", {{" +8x"}, "9600, more", {}}, kDisconnected, "", 0, 7, "", 0,
     9600},
    {"EmptyComaIsNone", {{"3"}, {}, ""}, kDisconnected, "", 0, 2, "", 0, 2400},
    {"ComaDevice", {{"3"}, "115200", "/dev/ttyUSB0"}, kDisconnected, "", 0, 2,
     "/dev/ttyUSB0", 0, 115200},
    // An I/O base no serial port of these machines has: the fake opener
    // only records it.
    {"ComaClassic", {{"1"}, {}, "e000,15"}, kDisconnected, "", 0, 0, "", 0xe000, 2400},
};

void PrintTo(const AppCase& c, std::ostream* os) { *os << c.name; }

class KeldroAppTest : public ::testing::TestWithParam<AppCase> {};

TEST_P(KeldroAppTest, BannerThenUsageDteComaOrTheRun) {
  const AppCase& c = GetParam();
  FakeWorld world{ModemBehaviour{}};
  const int status = KeldroMain(c.invocation, world.opener, world.clock,
                                world.keyboard, world.console);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(world.console.out, kBanner + c.out);
  EXPECT_EQ(world.console.errors, c.err);
  if (c.status == 99) {
    EXPECT_EQ(world.opener.opens, 0) << "no port opened";
    EXPECT_EQ(world.port.sent(), "");
    return;
  }
  EXPECT_EQ(world.opener.opens, 1);
  EXPECT_EQ(world.opener.where.number, c.number);
  EXPECT_EQ(world.opener.where.device, c.device);
  EXPECT_EQ(world.opener.where.classic.has_value(), c.io_base != 0);
  if (c.io_base != 0) {
    EXPECT_EQ(world.opener.where.classic->io_base, c.io_base);
  }
  EXPECT_EQ(world.opener.speed, c.speed);
  EXPECT_TRUE(world.port.closed());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeldroAppTest, ::testing::ValuesIn(kAppCases),
                         [](const auto& info) { return info.param.name; });

// A port that cannot be used: its one line, exit status 2, nothing sent.
TEST(KeldroAppOpenTest, OpenFailureEndsWithStatusTwo) {
  FakeWorld world{ModemBehaviour{}};
  world.opener.error = "Cannot open /dev/pts/97: Permission denied.";
  const int status = KeldroMain({{"1"}, {}, "/dev/pts/97"}, world.opener, world.clock,
                                world.keyboard, world.console);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(world.console.out, kBanner);
  EXPECT_EQ(world.console.errors, "KELDRO: " + world.opener.error + "\n");
  EXPECT_EQ(world.port.sent(), "");
}

}  // namespace
}  // namespace keldro
