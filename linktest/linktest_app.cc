#include "linktest_app.h"

#include <cstring>

#include "answerer.h"
#include "exit_codes.h"
#include "modem_dialogue.h"
#include "progress.h"
#include "results_table.h"
#include "sender.h"
#include "session.h"

namespace linktest {
namespace {

constexpr int kDrainMs = 5000;

// True when `output` can only be a folder: empty after its last slash, or
// "." or "..".
bool NamesAFolder(const std::string& output) {
  if (output.empty()) return false;
  const std::string last = output.substr(output.rfind('/') + 1);
  return last.empty() || last == "." || last == "..";
}

// The largest table a run of `count` records per transfer leaves.
size_t TableBytes(int count) {
  return tabview::kHeaderSize + static_cast<size_t>(2 * count + 6) * tabview::kRecordSize;
}

// The measuring phase `phase` is, as a message names it; "" for the others.
std::string MeasuringPhase(Phase phase) {
  switch (phase) {
    case Phase::kCompressible: return "compressible transfer";
    case Phase::kIncompressible: return "incompressible transfer";
    case Phase::kTurnaround: return "turnaround test";
    default: return "";
  }
}

class Run {
 public:
  Run(const Options& options, AppServices& s) : o_(options), s_(s) {}

  AppResult Go() {
    table_name_ = TableFileName(o_.output);
    if (o_.mode == Options::Mode::kSend && NamesAFolder(o_.output)) {
      return Error(kExitUsage, "--output " + o_.output +
                                   " names a folder, not a table: give --output " + o_.output +
                                   (o_.output.back() == '/' ? "" : "/") + "NAME");
    }
    std::string existing;
    if (o_.mode == Options::Mode::kSend && s_.files.Exists(table_name_, &existing)) {
      // Only the default table is kept by tabview's save dialogue.
      return Error(kExitTableUnusable,
                   o_.output.empty()
                       ? existing + " already exists; the last run may not be saved yet: "
                                    "keep it with tabview (run it without a name), or give "
                                    "--output NAME"
                       : existing + " already exists and is never replaced: give another "
                                    "--output NAME");
    }
    if (o_.mode == Options::Mode::kSend) {
      // Found out now, not after the run: the folder, the rights, the room.
      if (const base::Status room = s_.files.Reserve(table_name_, TableBytes(o_.count));
          !room.ok()) {
        return Error(kExitTableUnusable, room.message() + "; nothing was sent");
      }
    }
    OpenedLink link = s_.opener.Open(o_.port, o_.speed, o_.rts_cts, o_.timeout_s * 1000);
    if (!link.port) {
      s_.files.Discard();
      return Error(kExitPortUnusable, link.status.message());
    }
    port_ = std::move(link.port);
    modem_lines_ = link.modem_lines;
    AppResult result = Connect();
    if (result.exit_status == 0 && result.signal == 0) result = Play();
    HangUp(result.exit_status == 0 && result.signal == 0);
    s_.files.Discard();
    if (const int sig = s_.signals.Pending(); sig != 0 && result.signal == 0) {
      // Came after the measuring (while the table was written, or while
      // hanging up): the work was finished first.
      result = Stopped(sig, table_written_ ? "at the end of the run; the table " + table_name_ +
                                                 " is written and kept"
                                           : "at the end of the run");
    }
    return result;
  }

 private:
  void Note(std::string line) {
    if (s_.console.ProgressIsTerminal()) s_.console.DrawProgress("");
    s_.console.Note(line);
  }

  AppResult Error(int status, const std::string& line) {
    if (s_.console.ProgressIsTerminal()) s_.console.DrawProgress("");
    s_.console.Error("linktest: " + line);
    return {status, 0};
  }

  AppResult Stopped(int sig, const std::string& what) {
    AppResult r = Error(128 + sig, std::string("stopped by ") + StopSignalName(sig) + " " + what);
    r.signal = sig;
    return r;
  }

  SessionEnd Drive(Role& role, const std::function<void(int64_t)>& tick = {},
                   bool ignore_signals = false) {
    return RunRole(role, *port_, s_.clock, s_.signals, tick, ignore_signals);
  }

  AppResult PortFailure(const SessionEnd& end) {
    return Error(kExitLinkFailed, o_.port + ": " + end.reason);
  }

  // Makes or takes the call when asked to.
  AppResult Connect() {
    if (o_.dial.empty() && !o_.answer_call) return {};
    DialogueTimes times;
    ModemDialogue dialogue(o_.answer_call ? ModemDialogue::Goal::kAnswerCall
                                          : ModemDialogue::Goal::kDial,
                           o_.dial, times, [this](std::string l) { Note(l); });
    if (o_.answer_call) Note("Waiting for a call on " + o_.port + ".");
    else Note("Dialling " + o_.dial + ".");
    call_made_ = true;  // from the first command on, the modem may be off hook
    const SessionEnd end = Drive(dialogue);
    if (end.kind == SessionEnd::kStopped) return Stopped(end.signal, "before the call was up");
    if (end.kind == SessionEnd::kPortFailed) return PortFailure(end);
    if (!dialogue.succeeded()) {
      call_made_ = dialogue.needs_hang_up();
      return Error(kExitLinkFailed, dialogue.failure());
    }
    connect_text_ = dialogue.connect_text();
    leftover_ = dialogue.leftover();
    return {};
  }

  AppResult Play() {
    const int64_t timeout_ms = int64_t{o_.timeout_s} * 1000;
    if (o_.mode == Options::Mode::kAnswer) {
      Answerer answerer(AnswererTimes(timeout_ms), [this](std::string l) { Note(l); });
      Note("Waiting for the sender on " + o_.port + ".");
      if (!leftover_.empty()) answerer.Received(leftover_, s_.clock.NowMs());
      const SessionEnd end = Drive(answerer);
      if (end.kind == SessionEnd::kStopped) return Stopped(end.signal, "during the session");
      if (end.kind == SessionEnd::kPortFailed) return PortFailure(end);
      port_->Drain(kDrainMs);
      if (!answerer.failure().empty()) return Error(kExitLinkFailed, answerer.failure());
      Note("Session complete.");
      return {};
    }
    SenderSettings settings;
    settings.count = o_.count;
    settings.seed = o_.seed;
    settings.dte_bps = o_.speed;
    settings.stamp_origin_ms = s_.clock.NowMs();
    settings = WithTimeout(settings, timeout_ms);
    Sender sender(settings, [this](std::string l) { Note(l); });
    if (!leftover_.empty()) sender.Received(leftover_, s_.clock.NowMs());
    ProgressPacer pacer;
    Phase shown = Phase::kDone;
    const bool terminal = s_.console.ProgressIsTerminal();
    int continued = s_.signals.Continued();
    // Notes a stop of the program (seen when it continued) in `phase`.
    auto look_for_stop = [&](Phase phase) {
      if (s_.signals.Continued() == continued) return;
      continued = s_.signals.Continued();
      if (stopped_in_.empty()) stopped_in_ = MeasuringPhase(phase);
    };
    Phase last = Phase::kHello;  // the phase the loop last looked in
    auto tick = [&](int64_t now) {
      const Progress p = sender.progress(now);
      last = p.phase;
      look_for_stop(p.phase);
      if (terminal) {
        if (pacer.Due(now, p.phase)) s_.console.DrawProgress(ProgressLine(p));
      } else if (p.phase != shown) {
        shown = p.phase;
        s_.console.ProgressNote(std::string("progress: ") + PhaseName(p.phase));
      }
    };
    const SessionEnd end = Drive(sender, tick);
    look_for_stop(last);  // a stop that ended the wait, seen after the loop
    if (terminal) s_.console.DrawProgress("");
    if (end.kind == SessionEnd::kStopped && MeasuredWhole(sender)) {
      // Only the goodbye's confirmation was still awaited: the table is
      // written first, then the program ends by the signal.
      AppResult written = WriteTable(sender);
      if (written.exit_status != 0) return written;
      return Stopped(end.signal, "at the end of the run; the table " + table_name_ +
                                     " is written and kept");
    }
    if (end.kind == SessionEnd::kStopped) {
      // What was measured is told, and the far end is told the run failed
      // so that it does not wait out its time-out.
      const std::string measured = sender.MeasuredSoFar();
      sender.Stop("stopped", s_.clock.NowMs());
      Drive(sender, {}, /*ignore_signals=*/true);
      Note("Stopped: " + measured + ".");
      return Stopped(end.signal, "during the run; no table written");
    }
    if (end.kind == SessionEnd::kPortFailed) {
      if (sender.progress(s_.clock.NowMs()).phase != Phase::kBye || !sender.failure().empty()) {
        AppResult r = PortFailure(end);
        s_.console.Error("linktest: no table written");
        return r;
      }
      // Everything was measured: a missing confirmation changes nothing.
      Note(o_.port + ": " + end.reason + " before the far end confirmed the end of the run.");
    } else {
      port_->Drain(kDrainMs);
    }
    if (!sender.failure().empty()) {
      const std::string stop =
          stopped_in_.empty() ? "" : " (" + StoppedDuring() + ": the far end may have given up meanwhile)";
      return Error(kExitLinkFailed, sender.failure() + stop + "; no table written");
    }
    if (!InTableOrder(sender.stamps().records(), o_.count)) {
      return Error(kExitLinkFailed, "protocol error: the stamps of the run are not in the "
                                    "table's order; no table written");
    }
    AppResult written = WriteTable(sender);
    if (written.exit_status == 0 && !stopped_in_.empty()) {
      return Error(kExitLinkFailed,
                   StoppedDuring() +
                       ": its times include the stop and are not the link's; the table " +
                       table_name_ + " is kept, marked so in its first line");
    }
    return written;
  }

  // What the run says of a stop of the program in the phase it came in.
  std::string StoppedDuring() const {
    return "the program was stopped (Ctrl-Z, SIGSTOP, a suspend) during the " + stopped_in_;
  }

  // True when the sender has measured everything and waits only for the
  // goodbye's confirmation, with its stamps in the table's order.
  bool MeasuredWhole(const Sender& sender) {
    return sender.progress(s_.clock.NowMs()).phase == Phase::kBye && sender.failure().empty() &&
           InTableOrder(sender.stamps().records(), o_.count);
  }

  AppResult WriteTable(const Sender& sender) {
    const std::string title =
        stopped_in_.empty()
            ? o_.title
            : "STOPPED, not the link's times: " + (o_.title.empty() ? "Link test " + s_.when
                                                                    : o_.title);
    const HeaderLines lines = {
        TitleLine(title, s_.when),
        LinkLine(connect_text_, o_.speed, o_.rts_cts, modem_lines_),
        DataLine(o_.count, o_.seed)};
    std::string kept;
    const base::Status written =
        s_.files.WriteNew(table_name_, BuildTable(lines, sender.stamps().records()), &kept);
    if (!written.ok()) {
      if (kept.empty()) return Error(kExitTableUnusable, written.message() + "; the results are lost");
      const std::string shown = kept.substr(0, kept.size() - 4);  // tabview adds ".tab"
      return Error(kExitTableUnusable, written.message() + "; the results are kept in " + kept +
                                           ": \"tabview " + shown + "\" shows them");
    }
    table_written_ = true;
    std::string shown = o_.output.empty() ? "" : " " + o_.output;
    Note("Table written to " + table_name_ + ": \"tabview" + shown + "\" shows it.");
    return {};
  }

  // Hangs up a call linktest made or took, also after a failure or a stop.
  // After a complete session the answering end first waits for the caller
  // to hang up, and hangs up itself only when the carrier stays.
  void HangUp(bool session_complete) {
    if (!call_made_) return;
    call_made_ = false;
    if (session_complete && o_.mode == Options::Mode::kAnswer && AwaitCallerHangUp()) return;
    ModemDialogue hang_up(ModemDialogue::Goal::kHangUp, "", DialogueTimes{},
                          [this](std::string l) { Note(l); });
    Note("Hanging up.");
    const SessionEnd end = Drive(hang_up, {}, /*ignore_signals=*/true);
    if (end.kind != SessionEnd::kFinished || !hang_up.succeeded()) {
      Error(0, "could not hang up (" +
                   (end.kind == SessionEnd::kPortFailed ? end.reason : hang_up.failure()) +
                   "): run KELDRO to put the modem on hook");
    }
  }

  // Waits for the carrier to go ("NO CARRIER", or DCD seen on, then off);
  // returns whether it went.
  bool AwaitCallerHangUp() {
    ModemDialogue wait(ModemDialogue::Goal::kAwaitCarrierLoss, "", DialogueTimes{},
                       [this](std::string l) { Note(l); });
    Note("Waiting for the caller to hang up.");
    CarrierFollower carrier;
    auto watch_dcd = [&](int64_t now) {
      if (carrier.Fell(port_->Carrier())) wait.CarrierGone(now);
    };
    const SessionEnd end = Drive(wait, watch_dcd);  // a stop: hang up at once
    if (end.kind != SessionEnd::kFinished || !wait.succeeded()) return false;
    Note("The caller hung up.");
    return true;
  }

  const Options& o_;
  AppServices& s_;
  std::unique_ptr<Port> port_;
  std::string table_name_;
  bool modem_lines_ = true;
  bool table_written_ = false;
  std::string stopped_in_;  // the phase a stop of the program came in
  bool call_made_ = false;
  std::string connect_text_;
  std::string leftover_;
};

}  // namespace

AppResult RunLinktest(const Options& options, AppServices& services) {
  return Run(options, services).Go();
}

}  // namespace linktest
