// KELDRO's start-up: the arguments, DTE and COMA come from the input
// (fields parted by NUL bytes; the first byte says which are set), and the
// whole run goes on against fakes: a port opener that opens nothing real
// and a modem that answers "OK".
//
// Invariants: only a run opens a port, once, with the port number 1 to 8
// given, a speed of the list and COMA's address; everything else ends with
// the usage status (or 0 for help and version) and opens nothing; the
// console gets no control byte; a classic COMA has an interrupt line 0 to
// 15; the device found is COMA's, the one at COMA's I/O base in a fake
// sysfs folder, or the port number's.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "exit_status.h"
#include "fuzz_input.h"
#include "keldro_app.h"
#include "leading_integer.h"
#include "output_checks.h"
#include "port_device.h"
#include "testing/fake_services.h"

namespace {

using fuzz::Require;

constexpr int32_t kSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A sysfs tty folder of two serial ports, at 0x3f8 and 0x2f8, made once
// and removed at the end (under /dev/shm when there is one).
struct FakeSysfs {
  FakeSysfs() {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = base + "/keldro-fuzz-sysfs-" + std::to_string(getpid());
    for (const auto& [name, port] : {std::pair{"ttyS0", "0x3f8\n"}, std::pair{"ttyS1", "0x2f8\n"}}) {
      std::filesystem::create_directories(path + "/" + name);
      if (FILE* f = std::fopen((path + "/" + name + "/port").c_str(), "w")) {
        std::fputs(port, f);
        std::fclose(f);
      }
    }
  }
  ~FakeSysfs() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// Where the chosen port is, in the fake sysfs and a device folder that is
// no /dev: a COMA device as given, a classic base on its port, a number on
// its ttyS.
void RequireSoundDevice(const keldro::PortAddress& where) {
  static const FakeSysfs sysfs;
  const keldro::DeviceChoice found = keldro::FindDevice(where, "/fuzz-dev", sysfs.path);
  fuzz::RequireTerminalSafe(found.error, "device error line");
  Require(found.device.empty() != found.error.empty(), "a device and an error, or neither");
  if (!where.device.empty()) {
    Require(found.device == where.device, "COMA's device not taken as given");
  } else if (where.classic) {
    const uint32_t base = where.classic->io_base;
    const char* expected = base == 0x3f8 ? "/fuzz-dev/ttyS0" : base == 0x2f8 ? "/fuzz-dev/ttyS1" : "";
    Require(found.device == expected, "the classic base found the wrong device", found.device);
  } else {
    Require(found.device == "/fuzz-dev/ttyS" + std::to_string(where.number), "wrong ttyS device");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t set = in.Byte();
  keldro::Invocation invocation;
  if (set & 1) invocation.dte = std::string(in.Until('\0'));
  if (set & 2) invocation.coma = std::string(in.Until('\0'));
  const bool fails_to_open = set & 4;
  while (!in.empty() && invocation.args.size() < 4) invocation.args.emplace_back(in.Until('\0'));

  const keldro::StartupChoice choice = keldro::ReadStartup(invocation);
  if (invocation.coma) {
    if (const auto classic = keldro::ParseClassicPort(*invocation.coma))
      Require(classic->irq >= 0 && classic->irq <= 15, "interrupt line out of range");
    fuzz::RequireTerminalSafe(keldro::MalformedComaText(*invocation.coma), "COMA message");
  }
  if (invocation.dte) (void)keldro::LeadingInteger(*invocation.dte);

  keldro::testing::FakeWorld world(keldro::testing::ModemBehaviour{});
  if (fails_to_open) world.opener.error = "KELDRO: cannot open the port";
  const int status =
      keldro::KeldroMain(invocation, world.opener, world.clock, world.keyboard, world.console);
  fuzz::RequireTerminalSafe(world.console.out, "console");
  fuzz::RequireTerminalSafe(world.console.errors, "console errors");

  if (choice.kind != keldro::StartupChoice::kRun) {
    Require(world.opener.opens == 0, "a port opened without a run");
    const bool shown = choice.kind == keldro::StartupChoice::kHelp || choice.kind == keldro::StartupChoice::kVersion;
    Require(status == (shown ? keldro::kExitShown : keldro::kExitUsage), "wrong status for a start that does not run");
    return 0;
  }
  Require(!invocation.args.empty(), "a run without a port number");
  const int64_t number = keldro::LeadingInteger(invocation.args[0]);
  Require(number >= 1 && number <= 8 && choice.port.number == number - 1, "port number not the one given");
  bool listed = false;
  for (int32_t s : kSpeeds) listed = listed || choice.speed == s;
  Require(listed, "a speed not on the list");
  Require(world.opener.opens == 1, "a run did not open its port once");
  Require(world.opener.speed == choice.speed && world.opener.where.number == choice.port.number &&
              world.opener.where.device == choice.port.device,
          "the port opened is not the one chosen");
  RequireSoundDevice(choice.port);
  if (!choice.port.device.empty()) Require(choice.port.device[0] == '/', "COMA device without a path");
  if (fails_to_open) {
    Require(status == keldro::kExitPortUnavailable, "a port that failed to open gave another status");
  } else {
    Require(status == keldro::kExitDisconnected, "a modem that says OK was not hung up");
  }
  return 0;
}
