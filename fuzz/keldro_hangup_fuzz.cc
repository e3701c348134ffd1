// KELDRO's hang-up procedure and reply wait against a modem made of the
// input: for each command it hears, the input says what it answers and
// after how long, which reads fail and whether the device goes away; key
// presses come at times the input gives.  Everything runs on the virtual
// clock of the fakes.  The first byte chooses the whole procedure or one
// reply wait.
//
// Invariants: KELDRO sends nothing but its four commands; the procedure
// ends with 0 or 1 within a bounded number of commands and of virtual
// time, closes the port and uses it no more; a reply wait ends within its
// deadline and one read; the console gets no control byte but the bell.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exit_status.h"
#include "fuzz_input.h"
#include "hangup_procedure.h"
#include "modem_exchange.h"
#include "output_checks.h"
#include "testing/fake_services.h"

namespace {

using fuzz::FuzzInput;
using fuzz::Require;
using keldro::testing::FakePort;
using keldro::testing::FakeWorld;

constexpr int16_t kFaults[] = {base::kPortReadFault, base::kPortWriteFault, base::kPortNoDtr,
                               base::kPortPurgeFault, base::kPortGone};

// Answers each command as the input says.
class InputModem : public keldro::testing::ModemScript {
 public:
  explicit InputModem(FuzzInput& in) : in_(in) {}

  void OnSend(FakePort& port, std::string_view, uint32_t now) override {
    const uint8_t plan = in_.Byte();
    for (int line = 0; line < (plan & 3); ++line) {
      const uint32_t delay = in_.U16() % 14000;
      port.Deliver(now + delay, in_.Take(in_.Byte() % 48));
    }
    for (int fault = 0; fault < ((plan >> 2) & 3); ++fault)
      port.FailNextRead(kFaults[in_.Byte() % std::size(kFaults)]);
    if (plan & 0x10) port.VanishAt(now + in_.U16() % 20000);
  }

 private:
  FuzzInput& in_;
};

bool IsCommand(std::string_view sent) {
  return sent == keldro::kResultWordsCommand || sent == keldro::kHangUpCommand ||
         sent == keldro::kTimedEscapeCommand || sent == keldro::kGuardEscape;
}

void RequireSafeConsole(const keldro::testing::FakeConsole& console) {
  std::string out = console.out;
  for (char& c : out)
    if (c == '\a') c = ' ';
  fuzz::RequireTerminalSafe(out, "console");
  fuzz::RequireTerminalSafe(console.errors, "console errors");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const uint32_t start = in.Bool() ? 0xFFFFFFFFu - in.U16() * 10u : in.U16();  // near the wrap, too
  FakeWorld world(std::make_unique<InputModem>(in), start);
  if (choice & 2) world.port.RefuseDtr();
  for (int k = 0; k < ((choice >> 2) & 3); ++k) {
    const uint32_t at = start + in.U32() % 400000;
    world.keyboard.Press(at, in.Bool() ? keldro::kEscapeKey : in.Byte());
  }

  if (choice & 1) {
    const int status = keldro::HangUp(world.services());
    Require(status == keldro::kExitDisconnected || status == keldro::kExitStillConnected,
            "exit status neither 0 nor 1");
    Require(world.port.closed(), "port left open");
    Require(world.port.uses_after_close() == 0, "port used after it was closed");
    // The opening's two commands, and ten cycles of at most six each.
    Require(world.port.sends().size() <= 2 + 6 * keldro::kHangUpCycles, "too many commands");
    // Each reply wait: its deadline and one more read; pauses: at most 52
    // units a cycle.
    const uint32_t per_wait = keldro::ModemExchange::kReplyDeadlineMs + keldro::ModemExchange::kReadTimeoutMs;
    const uint32_t bound = static_cast<uint32_t>(world.port.sends().size()) * per_wait +
                           (keldro::kHangUpCycles + 1) * 60 * keldro::kPauseUnitMs;
    Require(world.clock.now() - start <= bound, "the run took too long");
  } else {
    keldro::ModemExchange modem(world.services());
    modem.Send(keldro::kHangUpCommand);
    const keldro::Reply reply = modem.ReplyWait();
    Require(reply == keldro::Reply::kOk || reply == keldro::Reply::kNoOk || reply == keldro::Reply::kPortLost,
            "reply wait outcome out of range");
    Require(world.clock.now() - start <=
                keldro::ModemExchange::kReplyDeadlineMs + keldro::ModemExchange::kReadTimeoutMs + 1,
            "the reply wait outlasted its deadline");
    Require(!world.port.closed(), "the reply wait closed the port");
  }
  for (const auto& [time, sent] : world.port.sends())
    Require(IsCommand(sent), "sent something that is none of the four commands", sent);
  RequireSafeConsole(world.console);
  return 0;
}
