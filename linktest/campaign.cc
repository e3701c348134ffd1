/*
 * Makes the planned calls of a measuring campaign one after another on a single open port and logs
 * each, or sums up a log already written. Prepare() fills the description from the options or a
 * resumed log, PlanCalls() turns it into an order, and Go() walks that order past the calls
 * already logged. Each call is a chain of roles run by Drive(): dial, measure, hang up, ask for
 * statistics. Its record then goes to the log file and to log_. A step that must end the campaign
 * returns a Stop with a non-zero exit status, which travels up to Go().
 */
#include "campaign.h"

#include <cstdio>
#include <map>
#include <set>

#include "campaign_call.h"
#include "campaign_log.h"
#include "campaign_plan.h"
#include "campaign_summary.h"
#include "exit_codes.h"
#include "progress.h"
#include "results_table.h"
#include "sender.h"
#include "session.h"
#include "stats_reply.h"
#include "stamps/record_times.h"

namespace linktest {
namespace {

constexpr int64_t kStatsTimeoutMs = 5000;

// The campaign's settings, from the options or from the log it resumes.
CampaignDescription Describe(const Options& o, const std::string& version,
                             const std::string& started) {
  CampaignDescription d;
  d.linktest = version;
  d.started = started;
  d.port = o.port;
  d.speed = o.speed;
  d.flow = o.rts_cts ? "rtscts" : "none";
  for (const ArmOption& a : o.arms) {
    // An empty init becomes nullopt, not an empty string, so InitCommands() adds no command for
    // this arm.
    d.arms.push_back({a.name, a.number,
                      a.init.empty() ? std::nullopt : std::optional<std::string>(a.init)});
  }
  d.calls = o.calls;
  d.records = o.count;
  d.order = o.fixed_order ? "fixed" : "shuffled";
  d.seed = o.seed;
  d.pause_s = o.pause_s;
  if (!o.init.empty()) d.init = o.init;
  d.stats = o.stats;
  d.connect_timeout_s = o.connect_timeout_s;
  d.timeout_s = o.timeout_s;
  return d;
}

// How a stopped call is told: what the next step is.
struct Stop {
  // Zero means go on. The callers test this field alone, so a stop by signal needs a non-zero
  // status here too.
  int exit_status = 0;
  int signal = 0;
};

class Campaign {
 public:
  Campaign(const Options& o, CampaignServices& s) : o_(o), s_(s) {}

  // Returns at the first Stop; the records logged before it stay, and --resume builds on them. A
  // busy number or a failed run is no Stop: it is logged and the next call follows.
  AppResult Go() {
    if (Stop stop = Prepare(); stop.exit_status != 0) return {stop.exit_status, stop.signal};
    const std::vector<PlannedCall> plan =
        PlanCalls(static_cast<int>(d_.arms.size()), d_.calls, d_.order == "fixed", d_.seed);
    total_ = static_cast<int>(plan.size());
    int k = 0;
    bool first = true;
    for (const PlannedCall& planned : plan) {
      // Counts skipped calls as well, so headings give the place in the whole plan: with 12
      // planned and the first 5 logged, a resumed run starts at "call 6 of 12".
      ++k;
      const std::string& arm = d_.arms[static_cast<size_t>(planned.arm)].name;
      if (done_.count({arm, planned.call})) continue;
      if (!first) {
        if (Stop stop = Pause(k); stop.exit_status != 0) return {stop.exit_status, stop.signal};
      }
      first = false;
      if (Stop stop = Call(k, planned); stop.exit_status != 0) {
        return {stop.exit_status, stop.signal};
      }
    }
    Progress("campaign done: " + std::to_string(total_) + " calls in " + dir_);
    for (const std::string& line : Lines(SummaryTable(Summarize(log_)))) s_.console.Note(line);
    return {};
  }

 private:
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return lines;
  }

  void Progress(const std::string& line) { s_.console.ProgressNote(line); }

  Stop Fail(int status, const std::string& line) {
    s_.console.Error("linktest: " + line);
    return {status, 0};
  }

  std::string ResumeHint() const { return "\"linktest campaign --resume " + dir_ + "\" goes on"; }

  // The folder, the log and the port; on --resume the modem back in
  // command mode.
  Stop Prepare() {
    if (!o_.resume.empty()) {
      dir_ = o_.resume;
      std::string text;
      // The log is read before the port is opened, so an unusable one ends the resume without
      // touching the modem.
      if (base::Status read = s_.store.Read(LogPath(), &text); !read.ok()) {
        return Fail(kExitTableUnusable, "cannot resume " + dir_ + ": " + read.message());
      }
      LogRead read = ParseCampaignLog(text);
      if (!read.error.empty()) {
        return Fail(kExitTableUnusable, "cannot resume " + dir_ + ": " + LogPath() + ": " + read.error);
      }
      log_ = std::move(read.log);
      d_ = log_.description;
      // A port given with --resume wins over the logged one; speed, flow and the rest still come
      // from the log.
      if (!o_.port.empty()) d_.port = o_.port;
      // The torn tail is not cut here but by the next Append(), so a resume that ends before its
      // first record leaves the file as it was.
      if (log_.torn_tail) keep_bytes_ = static_cast<int64_t>(log_.whole_bytes);
      // Calls of any outcome count as done, so a busy or failed one is not made again.
      for (const CallRecord& c : log_.calls) done_.insert({c.arm, c.call});
    } else {
      d_ = Describe(o_, s_.version, s_.utc_now());
      dir_ = o_.dir.empty() ? "campaign-" + s_.local_stamp : o_.dir;
      log_.description = d_;
    }
    // Opened before the folder is made, so a port that does not open leaves no empty campaign
    // folder behind.
    OpenedLink link = s_.opener.Open(d_.port, d_.speed, d_.flow == "rtscts", d_.timeout_s * 1000);
    if (!link.port) return Fail(kExitPortUnusable, link.status.message());
    port_ = std::move(link.port);
    modem_lines_ = link.modem_lines;
    if (o_.resume.empty()) {
      if (base::Status made = s_.store.MakeFolder(dir_); !made.ok()) {
        return Fail(kExitTableUnusable, made.message());
      }
      if (base::Status written = s_.store.Append(LogPath(), DescriptionLine(d_), -1);
          !written.ok()) {
        return Fail(kExitTableUnusable, written.message());
      }
      Progress("campaign " + dir_ + ": " + std::to_string(d_.arms.size()) + " arms, " +
               std::to_string(d_.calls) + " calls each");
      return {};
    }
    Progress("resuming " + dir_ + ": " + std::to_string(log_.calls.size()) + " calls done" +
             (log_.torn_tail ? " (a torn last line dropped)" : ""));
    // The interrupted call may have left the modem in data mode, where ATH0 would go out as data;
    // hence the escape.
    return BackToCommandMode(/*escape=*/true, "before resuming");
  }

  std::string LogPath() const { return dir_ + "/" + kCampaignLogName; }

  CallTimes Times() const {
    CallTimes t;
    t.connect_ms = int64_t{d_.connect_timeout_s} * 1000;
    return t;
  }

  SessionEnd Drive(Role& role, const std::function<void(int64_t)>& tick = {},
                   bool ignore_signals = false) {
    return RunRole(role, *port_, s_.clock, s_.signals, tick, ignore_signals);
  }

  // The caller's hang-up, then KELDRO's escalation when that fails.
  Stop BackToCommandMode(bool escape, const std::string& when) {
    // Signals are ignored because this also runs after a stop, when a hang-up cut short could
    // leave the line open.
    HangUpCall hang_up(escape, Times());
    const SessionEnd end = Drive(hang_up, {}, /*ignore_signals=*/true);
    if (end.kind == SessionEnd::kPortFailed) return PortGone(end.reason);
    if (hang_up.succeeded()) return {};
    Progress("the modem did not hang up " + when + ": KELDRO's escalation");
    if (s_.rescue.BringBack(*port_, [this](std::string l) { Progress("  " + l); })) return {};
    return Fail(kExitPortUnusable, "the modem cannot be brought back to command mode " + when +
                                       " (reset or power-cycle it); " + ResumeHint());
  }

  Stop PortGone(const std::string& reason) {
    return Fail(kExitPortUnusable, d_.port + ": " + reason + "; " + ResumeHint());
  }

  Stop Stopped(int sig, const std::string& during) {
    s_.console.Error(std::string("linktest: stopped by ") + StopSignalName(sig) + " " + during +
                     "; the log holds every finished call: " + ResumeHint());
    // The shell's convention for an end by signal: SIGINT, 2, gives 130.
    return {128 + sig, sig};
  }

  Stop Pause(int k) {
    if (d_.pause_s <= 0) return {};
    Progress("call " + std::to_string(k) + " of " + std::to_string(total_) + ": pause " +
             std::to_string(d_.pause_s) + " s");
    // The session loop keeps running through the pause, so a signal or a failed port ends it
    // early, and modem bytes that come meanwhile are dropped.
    QuietWait wait(s_.clock.NowMs() + int64_t{d_.pause_s} * 1000);
    const SessionEnd end = Drive(wait);
    if (end.kind == SessionEnd::kStopped) return Stopped(end.signal, "between calls");
    if (end.kind == SessionEnd::kPortFailed) return PortGone(end.reason);
    return {};
  }

  std::string Heading(int k, const std::string& arm, int call) const {
    return "call " + std::to_string(k) + " of " + std::to_string(total_) + ": " + arm + " " +
           std::to_string(call);
  }

  // The init commands of a call: --init, then the arm's own.
  std::vector<std::string> InitCommands(const ArmDescription& arm) const {
    std::vector<std::string> init;
    if (d_.init) init.push_back(*d_.init);
    if (arm.init) init.push_back(*arm.init);
    return init;
  }

  // Makes one call from dial to log line. An empty Stop means that a record was logged, whatever
  // its outcome. After a signal or with a silent modem none is written, so --resume makes the call
  // again.
  Stop Call(int k, const PlannedCall& planned) {
    const ArmDescription& arm = d_.arms[static_cast<size_t>(planned.arm)];
    const std::string heading = Heading(k, arm.name, planned.call);
    CallRecord record;
    record.arm = arm.name;
    record.call = planned.call;
    record.round = planned.round;
    record.started = s_.utc_now();
    if (Stop stop = SetAsideStaleTable(record); stop.exit_status != 0) return stop;
    Progress(heading + ": dialling " + arm.number);
    std::unique_ptr<CallDialogue> dialogue;
    // A second attempt follows only when the modem was silent and the rescue brought it back. Each
    // attempt needs a new dialogue, as a finished one does not start over. Past the loop,
    // `dialogue` is set and not silent.
    for (int attempt = 0; attempt < 2; ++attempt) {
      dialogue = std::make_unique<CallDialogue>(InitCommands(arm), arm.number, Times());
      const SessionEnd end = Drive(*dialogue);
      if (end.kind == SessionEnd::kStopped) {
        // Before ATD there is nothing to hang up. During the dial no CONNECT has been handled yet,
        // so ATH0 goes without "+++". The exit status is the signal's, however the hang-up ends.
        if (dialogue->dialling()) BackToCommandMode(false, "after the stop");
        return Stopped(end.signal, "during " + heading);
      }
      if (end.kind == SessionEnd::kPortFailed) return PortGone(end.reason);
      if (!dialogue->silent()) break;
      if (attempt == 1) {
        return Fail(kExitPortUnusable, "the modem answers no AT command (" + dialogue->detail() +
                                           "); " + ResumeHint() + " once it does");
      }
      Progress(heading + ": the modem is silent: KELDRO's escalation");
      if (!s_.rescue.BringBack(*port_, [this](std::string l) { Progress("  " + l); })) {
        return Fail(kExitPortUnusable, "the modem answers no AT command and cannot be brought "
                                       "back (reset or power-cycle it); " + ResumeHint());
      }
    }
    // A dial that fails is a result, not an error of the campaign: it is logged with its detail
    // and the next call follows.
    if (!dialogue->connected()) {
      record.outcome = dialogue->outcome();
      record.detail = dialogue->detail();
      // True after a connect time-out, when the modem may still be dialling; after a final word
      // such as BUSY it is already back in command mode.
      if (dialogue->needs_hang_up()) {
        if (Stop stop = BackToCommandMode(false, "after " + heading); stop.exit_status != 0) {
          return stop;
        }
      }
      return Finish(heading, record);
    }
    record.handshake_ms = dialogue->handshake_ms();
    record.connect = dialogue->connect_line();
    const ConnectInfo info = ParseConnect(*record.connect);
    record.connect_rate = info.rate;
    record.protocol = info.protocol;
    char after[32];
    // A handshake of 12345 ms shows as " after 12.3 s".
    std::snprintf(after, sizeof after, " after %.1f s",
                  static_cast<double>(record.handshake_ms.value_or(0)) / 1000.0);
    Progress(heading + ": " + *record.connect + after + ", measuring");
    if (Stop stop = Measure(heading, dialogue->leftover(), &record); stop.exit_status != 0) {
      return stop;
    }
    // A modem that lost the carrier has gone back to command mode by itself and needs no "+++";
    // after the other outcomes it is taken to be online and is escaped first.
    const bool in_data_mode = record.outcome != Outcome::kCarrierLost;  // NO CARRIER or DCD off
    Progress(heading + ": hanging up");
    if (Stop stop = BackToCommandMode(in_data_mode, "after " + heading); stop.exit_status != 0) {
      WriteRecord(record);  // what was measured is kept
      return stop;
    }
    // Asked after the hang-up, when the modem takes commands again, and before the record is
    // written, so that the replies land in the same log line.
    if (Stop stop = Statistics(heading, &record); stop.exit_status != 0) return stop;
    return Finish(heading, record);
  }

  // On --resume, a table the interrupted call left is kept under another
  // name, and the call is made again under its own.
  Stop SetAsideStaleTable(const CallRecord& record) {
    const std::string path = dir_ + "/" + CallTableName(record.arm, record.call);
    if (!s_.tables.Exists(path)) return {};
    std::string moved;
    if (base::Status set = s_.store.SetAside(path, &moved); !set.ok()) {
      return Fail(kExitTableUnusable, set.message());
    }
    Progress(path + " of the interrupted call is kept as " + moved);
    return {};
  }

  // The measuring run of linktest send, in process.
  Stop Measure(const std::string& heading, const std::string& leftover, CallRecord* record) {
    // An empty Stop comes back for a lost carrier or a failed run too: the outcome is in `record`,
    // and Call() still has to hang up and log it.
    SenderSettings settings;
    settings.count = d_.records;
    settings.seed = d_.seed;
    settings = WithTimeout(settings, int64_t{d_.timeout_s} * 1000);
    settings.stamp_origin_ms = s_.clock.NowMs();
    Sender sender(settings, [](std::string) {});
    // The far end's first bytes may arrive in the same read as CONNECT; without this the sender
    // would miss them.
    if (!leftover.empty()) sender.Received(leftover, s_.clock.NowMs());
    Phase shown = Phase::kHello;
    UntilCarrierLost run(sender);
    CarrierFollower carrier;
    // Passed to the session loop along with the role: tells each change of phase (not the opening
    // hello, nor the end) and turns a fall of DCD into the end of the run.
    auto tick = [&](int64_t now) {
      const Phase phase = sender.progress(now).phase;
      if (phase != shown && phase != Phase::kDone) {
        shown = phase;
        Progress(heading + ": " + PhaseName(phase));
      }
      if (carrier.Fell(port_->Carrier())) run.Lost();
    };
    const SessionEnd end = Drive(run, tick);
    // The line is still up, so the hang-up needs the escape. Nothing is logged, and --resume makes
    // this call again.
    if (end.kind == SessionEnd::kStopped) {
      BackToCommandMode(true, "after the stop");
      return Stopped(end.signal, "during " + heading + " (its run is not kept)");
    }
    if (end.kind == SessionEnd::kPortFailed) return PortGone(end.reason);
    if (run.lost()) {
      record->outcome = Outcome::kCarrierLost;
      record->detail = "the carrier (DCD) fell during the run";
      return {};
    }
    if (!sender.failure().empty()) {
      // NO CARRIER in the failure text means that the modem has left data mode; the outcome chosen
      // here decides in Call() whether "+++" is sent before ATH0.
      const bool lost = sender.failure().find("NO CARRIER") != std::string::npos;
      record->outcome = lost ? Outcome::kCarrierLost : Outcome::kRunFailed;
      record->detail = sender.failure();
      return {};
    }
    // A failed turnaround does not discard the run: the rates and the table are kept, and only
    // turnaround_ms stays unset.
    record->outcome = sender.turnaround_failed() ? Outcome::kTurnaroundFailed : Outcome::kMeasured;
    if (!sender.turnaround_failed()) record->turnaround_ms = sender.turnaround_ms();
    const stamps::RecordTimes times = stamps::TimesOfRecords(sender.stamps().records());
    record->compressible = TransferRates{sender.compressible().rate(),
                                         times.compressible.mean_rate.value_or(0), d_.records};
    record->incompressible = TransferRates{sender.incompressible().rate(),
                                           times.incompressible.mean_rate.value_or(0), d_.records};
    return WriteTable(record, sender);
  }

  Stop WriteTable(CallRecord* record, const Sender& sender) {
    const std::string name = CallTableName(record->arm, record->call);
    std::string folder = dir_;
    // Only the last part of the path goes into the title: "runs/may" gives "Campaign may".
    if (const size_t slash = folder.find_last_of('/'); slash != std::string::npos) {
      folder = folder.substr(slash + 1);
    }
    const std::string title = "Campaign " + folder + ", arm " + record->arm + ", call " +
                              std::to_string(record->call) + " of " + std::to_string(d_.calls);
    const HeaderLines lines = {TitleLine(title, s_.when),
                               LinkLine(record->connect.value_or(""), d_.speed, d_.flow == "rtscts",
                                        modem_lines_),
                               DataLine(d_.records, d_.seed)};
    std::string kept;
    const base::Status written = s_.tables.WriteNew(
        dir_ + "/" + name, BuildTable(lines, sender.stamps().records()), &kept);
    if (!written.ok()) {
      // Call() returns at once on a Stop from Measure(), so the line has to be hung up here, with
      // the escape as the call is still online.
      BackToCommandMode(true, "after the failed write");
      return Fail(kExitTableUnusable, written.message() +
                                          (kept.empty() ? "" : "; the results are kept in " + kept) +
                                          "; " + ResumeHint());
    }
    record->table = name;
    return {};
  }

  // A command that draws ERROR or no final word does not stop the others; its reply, perhaps
  // empty, is stored all the same. Only a failed port ends the loop early, and the record is then
  // logged with the replies got so far.
  Stop Statistics(const std::string& heading, CallRecord* record) {
    for (const std::string& command : d_.stats) {
      Progress(heading + ": " + command);
      CommandQuery query(command, kStatsTimeoutMs);
      const SessionEnd end = Drive(query, {}, /*ignore_signals=*/true);
      if (end.kind == SessionEnd::kPortFailed) {
        WriteRecord(*record);
        return PortGone(end.reason);
      }
      record->stats.push_back(ParseStatsReply(command, query.reply()));
    }
    return {};
  }

  // Ends `record` and adds it to the log; a failure leaves the log as it
  // was ("cannot write PATH: ...").
  base::Status WriteRecord(CallRecord& record) {
    record.ended = s_.utc_now();
    base::Status status = s_.store.Append(LogPath(), CallLine(record), keep_bytes_);
    if (!status.ok()) return status;
    // The cut belongs to the first append after a resume only; left in place, it would make the
    // next append remove the record just written.
    keep_bytes_ = -1;
    // Added only once the file has it, so that the tally and the final table count what the log
    // holds.
    log_.calls.push_back(record);
    return {};
  }

  Stop Finish(const std::string& heading, CallRecord& record) {
    if (base::Status written = WriteRecord(record); !written.ok()) {
      return Fail(kExitTableUnusable, written.message());
    }
    std::string line = heading + ": " + OutcomeName(record.outcome);
    if (record.detail) line += " (" + *record.detail + ")";
    Progress(line);
    Progress("  so far " + Tally());
    return {};
  }

  // "good 3 calls 3 connected 2 measured; bad ..."
  std::string Tally() const {
    std::string text;
    for (const ArmSummary& a : Summarize(log_).arms) {
      if (!text.empty()) text += "; ";
      text += a.arm + " " + std::to_string(a.calls) + " calls " + std::to_string(a.connected) +
              " connected " + std::to_string(a.measured) + " measured";
    }
    return text;
  }

  const Options& o_;
  CampaignServices& s_;
  // The settings in force. They differ from log_.description only in the port, when --resume is
  // given one.
  CampaignDescription d_;
  CampaignLog log_;
  std::string dir_;
  std::unique_ptr<Port> port_;
  bool modem_lines_ = true;  // the port has modem lines (RTS/CTS can be had)
  std::set<std::pair<std::string, int>> done_;
  int total_ = 0;
  // Length the log is cut to before the next append; -1 cuts nothing.
  int64_t keep_bytes_ = -1;
};

}  // namespace

AppResult RunCampaign(const Options& options, CampaignServices& services) {
  return Campaign(options, services).Go();
}

// Works from the log alone: no port is opened and nothing in the folder is changed.
AppResult ShowCampaignSummary(const Options& options, CampaignServices& services) {
  const std::string path = options.summary + "/" + kCampaignLogName;
  std::string text;
  if (base::Status status = services.store.Read(path, &text); !status.ok()) {
    services.console.Error("linktest: " + status.message());
    return {kExitTableUnusable, 0};
  }
  const LogRead read = ParseCampaignLog(text);
  if (!read.error.empty()) {
    services.console.Error("linktest: " + path + ": " + read.error);
    return {kExitTableUnusable, 0};
  }
  // Lines that the parser skipped are told on the error stream, but the summary of the others
  // still comes.
  for (const std::string& skipped : read.log.skipped) {
    services.console.Error("linktest: " + path + ": " + skipped + " (left out)");
  }
  const CampaignSummary summary = Summarize(read.log);
  if (options.json) {
    services.console.Note(json::Write(SummaryJson(summary)));
  } else {
    std::string table = SummaryTable(summary);
    if (!table.empty() && table.back() == '\n') table.pop_back();
    services.console.Note(table);
  }
  return {};
}

}  // namespace linktest
