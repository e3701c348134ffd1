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
      size_t got = 0;
      const base::Status read = port.Read(buffer, sizeof buffer, &got);
      if (!read.ok()) return {SessionEnd::kPortFailed, 0, read.message()};
      if (got > 0) role.Received(std::string_view(buffer, got), clock.NowMs());
    }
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
