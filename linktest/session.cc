#include "session.h"

#include <algorithm>

namespace linktest {
namespace {

// The longest wait: a signal or the progress line is looked at this often.
constexpr int64_t kMaxWaitMs = 100;

}  // namespace

SessionEnd RunRole(Role& role, Port& port, Clock& clock, StopSignals& signals,
                   const std::function<void(int64_t)>& tick, bool ignore_signals) {
  char buffer[4096];
  // Hands what has come to the role; false when the port failed (`failed`).
  SessionEnd failed;
  auto hear = [&]() {
    size_t got = 0;
    const base::Status read = port.Read(buffer, sizeof buffer, &got);
    if (!read.ok()) {
      failed = {SessionEnd::kPortFailed, 0, read.message()};
      return false;
    }
    if (got > 0) role.Received(std::string_view(buffer, got), clock.NowMs());
    return true;
  };
  bool looked = false;  // the port was read once since the wake came due
  while (!role.Finished()) {
    if (!ignore_signals) {
      if (const int sig = signals.Pending()) return {SessionEnd::kStopped, sig, ""};
    }
    int64_t now = clock.NowMs();
    if (now >= role.WakeAt()) {
      // What came meanwhile (while the program was stopped, say) is heard
      // before a time-out is taken; once, so that a flood cannot put the
      // wake off for ever.
      if (!looked && port.Wait(false, 0).readable) {
        looked = true;
        if (!hear()) return failed;
        continue;
      }
      looked = false;
      role.Wake(now);
      continue;
    }
    looked = false;
    if (tick) tick(now);
    const bool want_write = !role.Outgoing().empty();
    const int64_t wait = std::clamp<int64_t>(role.WakeAt() - now, 0, kMaxWaitMs);
    const PortReady ready = port.Wait(want_write, static_cast<int>(wait));
    if (ready.readable && !hear()) return failed;
    if (ready.writable && !role.Outgoing().empty()) {
      now = clock.NowMs();
      size_t put = 0;
      const base::Status written = port.Write(role.Outgoing(), &put);
      if (!written.ok()) return {SessionEnd::kPortFailed, 0, written.message()};
      role.Sent(put, now);
    }
  }
  return {};
}

}  // namespace linktest
