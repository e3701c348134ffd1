/*
 * Runs an answering station: the port is opened once, then a loop takes each call through up to
 * three roles, all driven by RunRole on that port. A ModemDialogue waits for RING and connects, an
 * Answerer inside a CarrierWatch serves the session, and a second ModemDialogue waits for the
 * carrier to go. A call that fails is logged and the loop goes on; a stop signal, a silent modem
 * or a log that cannot be written comes back as a non-zero AppResult and ends the run. Since the
 * port stays open, a call has to leave the modem on hook for the next.
 */
#include "station.h"

#include "answerer.h"
#include "campaign_call.h"
#include "exit_codes.h"
#include "json/json.h"
#include "modem_dialogue.h"
#include "session.h"

namespace linktest {
namespace {

// The answerer, watched for the modem's NO CARRIER in the data: the
// carrier lost ends the session at once, the modem in command mode.
class CarrierWatch : public Role {
 public:
  explicit CarrierWatch(Role& inner) : inner_(inner) {}
  void Received(std::string_view bytes, int64_t now) override {
    // The text can be split over two reads, so the tail of earlier ones is kept: "NO CAR" and then
    // "RIER" is still found. The search comes before the cut below, or a match early in a long
    // read would be dropped unseen.
    seen_ += bytes;
    if (seen_.find("NO CARRIER") != std::string::npos) lost_ = true;
    // NO CARRIER has 10 characters, so 16 are enough to complete a split one, and the string does
    // not grow with the session.
    if (seen_.size() > 16) seen_.erase(0, seen_.size() - 16);
    // The read that completes the text is withheld whole, including any data in front of it.
    if (!lost_) inner_.Received(bytes, now);
  }
  // RunRole can write in the same pass in which it read the loss; the empty view prevents that, so
  // no session bytes go to a modem that would take them as commands.
  std::string_view Outgoing() const override { return lost_ ? std::string_view() : inner_.Outgoing(); }
  void Sent(size_t count, int64_t now) override { inner_.Sent(count, now); }
  int64_t WakeAt() const override { return lost_ ? kNever : inner_.WakeAt(); }
  void Wake(int64_t now) override { inner_.Wake(now); }
  bool Finished() const override { return lost_ || inner_.Finished(); }
  bool lost() const { return lost_; }

 private:
  Role& inner_;
  std::string seen_;
  bool lost_ = false;
};

// The settings of the sender's latest hello, for the log: {"records",
// "seed"}, null when none came.
json::Value HelloOf(const Answerer& answerer) {
  const std::optional<Answerer::HelloSettings> taken = answerer.hello();
  if (!taken) return json::Value();
  json::Value hello = json::Value::Object();
  hello.Set("records", static_cast<int64_t>(taken->records));
  hello.Set("seed", static_cast<int64_t>(taken->seed));
  return hello;
}

class Station {
 public:
  Station(const Options& o, StationServices& s) : o_(o), s_(s), app_(s.app) {}

  AppResult Go() {
    OpenedLink link = app_.opener.Open(o_.port, o_.speed, o_.rts_cts, o_.timeout_s * 1000);
    if (!link.port) return Error(kExitPortUnusable, link.status.message());
    port_ = std::move(link.port);
    // With `forever` only the return inside ends the loop. A call that failed or lost its carrier
    // gives an empty result, so it uses up its number and the next one is served.
    for (int k = 1; o_.forever || k <= o_.calls; ++k) {
      const AppResult r = Serve(k);
      if (r.exit_status != 0 || r.signal != 0) return r;
    }
    app_.console.Note("Station done: " + std::to_string(o_.calls) + " calls answered.");
    return {};
  }

 private:
  AppResult Error(int status, const std::string& line) {
    app_.console.Error("linktest: " + line);
    return {status, 0};
  }

  // SIGTERM (15) gives exit status 143. The count leaves out a call whose session was still
  // running when the signal came.
  AppResult Stopped(int sig) {
    AppResult r = Error(128 + sig, std::string("stopped by ") + StopSignalName(sig) + " after " +
                                       std::to_string(served_) + " calls");
    r.signal = sig;
    return r;
  }

  // Needs `port_`, so Go must have opened it first. The empty function means no tick: RunRole
  // tests it before calling.
  SessionEnd Drive(Role& role, bool ignore_signals = false) {
    return RunRole(role, *port_, app_.clock, app_.signals, {}, ignore_signals);
  }

  std::string Count(int k) const {
    return o_.forever ? "call " + std::to_string(k) : "call " + std::to_string(k) + " of " + std::to_string(o_.calls);
  }

  // One call: waits, answers, serves the session, sees the caller go.
  AppResult Serve(int k) {
    app_.console.ProgressNote(Count(k) + ": waiting for RING on " + o_.port);
    ModemDialogue answer(ModemDialogue::Goal::kAnswerCall, "", DialogueTimes{}, [](std::string) {});
    SessionEnd end = Drive(answer);
    // Taken once the dialogue has ended, so the wait for RING is not part of the call, and before
    // the branches, so a failed answer has a start time too.
    const std::string started = s_.utc_now();
    if (end.kind == SessionEnd::kStopped) {
      HangUp(false);  // command mode still: ATH0 ends a dial in progress too
      return Stopped(end.signal);
    }
    if (end.kind == SessionEnd::kPortFailed) return Error(kExitPortUnusable, o_.port + ": " + end.reason);
    if (!answer.succeeded()) {
      // A silent modem ends the whole station, as the next call would meet the same silence; with
      // any other failure only this call is given up.
      if (answer.silent()) {
        return Error(kExitPortUnusable, answer.failure());
      }
      HangUp(false);
      return Log(k, started, "answer_failed", answer.failure(), "", json::Value());
    }
    app_.console.ProgressNote(Count(k) + ": " + answer.connect_text());
    // Widened to 64 bits before the multiplication, so that a long time-out in milliseconds does
    // not overflow an int.
    Answerer answerer(AnswererTimes(int64_t{o_.timeout_s} * 1000), [](std::string) {});
    CarrierWatch watch(answerer);
    // These bytes have already been read from the port and will not come again. They go through
    // the watch, not straight to the answerer, so that a NO CARRIER among them is seen.
    if (!answer.leftover().empty()) watch.Received(answer.leftover(), app_.clock.NowMs());
    end = Drive(watch);
    if (end.kind == SessionEnd::kStopped) {
      HangUp(true);
      return Stopped(end.signal);
    }
    if (end.kind == SessionEnd::kPortFailed) return Error(kExitPortUnusable, o_.port + ": " + end.reason);
    // Counted as soon as the session is over, whatever its outcome, so a signal during the wait
    // for the carrier below includes this call.
    ++served_;
    if (watch.lost()) {
      HangUp(false);  // on hook for sure; the modem is in command mode
      return Log(k, started, "carrier_lost", "the modem says NO CARRIER", answer.connect_text(),
                 HelloOf(answerer));
    }
    // The caller hangs up (within DialogueTimes::carrier_ms); if it does
    // not, this end does.
    ModemDialogue gone(ModemDialogue::Goal::kAwaitCarrierLoss, "", DialogueTimes{}, [](std::string) {});
    end = Drive(gone);
    if (end.kind == SessionEnd::kStopped) {
      HangUp(true);
      return Stopped(end.signal);
    }
    if (!gone.succeeded()) HangUp(true);
    const bool ok = answerer.failure().empty();
    return Log(k, started, ok ? "complete" : "session_failed", answerer.failure(),
               answer.connect_text(), HelloOf(answerer));
  }

  // Signals must be ignored here: after a stop the signal is still pending, and RunRole would
  // return before the first byte of the hang-up was sent. A failure is only reported; the caller's
  // result stays as it was.
  void HangUp(bool escape) {
    CallTimes times;
    HangUpCall hang_up(escape, times);
    Drive(hang_up, /*ignore_signals=*/true);
    if (!hang_up.succeeded()) {
      app_.console.Error("linktest: the modem did not answer ATH0 with OK: run KELDRO to put it on hook");
    }
  }

  AppResult Log(int k, const std::string& started, const std::string& outcome,
                const std::string& detail, const std::string& connect, const json::Value& hello) {
    app_.console.ProgressNote(Count(k) + ": " + outcome + (detail.empty() ? "" : " (" + detail + ")"));
    if (o_.log.empty()) return {};
    json::Value v = json::Value::Object();
    v.Set("type", "answered");
    v.Set("call", k);
    v.Set("started", started);
    v.Set("ended", s_.utc_now());
    v.Set("outcome", outcome);
    v.Set("detail", detail.empty() ? json::Value() : json::Value(detail));
    v.Set("connect", connect.empty() ? json::Value() : json::Value(connect));
    v.Set("hello", hello);
    // Without its record the run is of no use to the log's reader, so a failed append ends the
    // station, even after a good call.
    if (base::Status written = s_.append_log(json::Write(v)); !written.ok()) {
      return Error(kExitTableUnusable, "cannot write the log " + written.message());
    }
    return {};
  }

  const Options& o_;
  StationServices& s_;
  AppServices& app_;
  std::unique_ptr<Port> port_;
  int served_ = 0;
};

}  // namespace

AppResult RunStation(const Options& options, StationServices& services) {
  return Station(options, services).Go();
}

}  // namespace linktest
