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
  while (!role.Finished()) {
    if (!ignore_signals) {
      if (const int sig = signals.Pending()) return {SessionEnd::kStopped, sig, ""};
    }
    int64_t now = clock.NowMs();
    if (now >= role.WakeAt()) {
      role.Wake(now);
      continue;
    }
    if (tick) tick(now);
    const bool want_write = !role.Outgoing().empty();
    const int64_t wait = std::clamp<int64_t>(role.WakeAt() - now, 0, kMaxWaitMs);
    const PortReady ready = port.Wait(want_write, static_cast<int>(wait));
    if (ready.readable) {
      const PortResult got = port.Read(buffer, sizeof buffer);
      if (!got.ok()) return {SessionEnd::kPortFailed, 0, got.reason};
      if (got.count > 0) role.Received(std::string_view(buffer, got.count), clock.NowMs());
    }
    if (ready.writable && !role.Outgoing().empty()) {
      now = clock.NowMs();
      const PortResult put = port.Write(role.Outgoing());
      if (!put.ok()) return {SessionEnd::kPortFailed, 0, put.reason};
      role.Sent(put.count, now);
    }
  }
  return {};
}

}  // namespace linktest
