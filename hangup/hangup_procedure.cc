/*
 * Drives a modem on hook with a state machine that starts with a plain ATH0 and goes on to escape
 * sequences and a DTR drop. Run loops over Step, each step method does its port work and returns
 * the next state, and the port is closed once kEnd is reached. Only an OK to ATH0 leads to
 * kDisconnected; an OK to an escape merely starts the next cycle, whose ATH0 then has to succeed.
 * The steps share cycles_, which bounds the repeats, and outcome_, which becomes the exit status.
 */
#include "hangup_procedure.h"

#include "exit_status.h"
#include "modem_exchange.h"

namespace keldro {
namespace {

constexpr std::string_view kTryHangUp =
    "Trying ATH0, if we get an OK, we are done.";
constexpr std::string_view kDtrWorked = "DTR Drop appears to have worked.";

enum class State {
  kResultWords,
  kFirstHangUp,
  kFirstDtrDrop,
  kCycleTest,
  kCycleHangUp,
  kTimedEscape,
  kGuardEscape,
  kDtrDrop,
  kDisconnected,
  kGiveUp,
  kStopped,
  kPortLost,
  kEnd,
};

class Procedure {
 public:
  explicit Procedure(Services s) : s_(s), modem_(s) {}

  int Run() {
    State state = State::kResultWords;
    while (state != State::kEnd) state = Step(state);
    s_.port.Close();
    return outcome_;
  }

 private:
  State Step(State state) {
    switch (state) {
      case State::kResultWords: return ResultWords();
      case State::kFirstHangUp: return FirstHangUp();
      case State::kFirstDtrDrop: return FirstDtrDrop();
      case State::kCycleTest:
        // Tested before a cycle starts: counts 0 to 9 run one and 10 gives up. With the opening
        // attempt, ATH0 is sent at most eleven times.
        return cycles_ < kHangUpCycles ? State::kCycleHangUp : State::kGiveUp;
      case State::kCycleHangUp: return CycleHangUp();
      case State::kTimedEscape: return TimedEscape();
      case State::kGuardEscape: return GuardEscape();
      case State::kDtrDrop: return DtrDrop();
      case State::kDisconnected: return Disconnected();
      case State::kGiveUp: return GiveUp();
      case State::kStopped:
        s_.console.Line("User requests stop.");
        outcome_ = kExitStillConnected;
        return State::kEnd;
      case State::kPortLost:
        outcome_ = kExitStillConnected;
        return State::kEnd;
      case State::kEnd: break;
    }
    return State::kEnd;
  }

  // Sends `command` and waits for the reply; the answer is not used.
  // Returns false when the port went away.
  bool SendIgnoringReply(std::string_view command) {
    modem_.Send(command);
    return modem_.ReplyWait() != Reply::kPortLost;
  }

  // Drops DTR; returns whether the port reported no fault.
  bool DropDtr() {
    s_.port.PurgeInput();
    s_.port.PurgeOutput();
    // Cleared just before the DTR change, so that an older fault is not taken for a failed drop.
    s_.port.ClearFault();
    s_.port.SetDtr(0);
    return s_.port.fault().ok();
  }

  void Alarm() {
    for (int i = 0; i < 3; ++i) {
      s_.console.Text("\a\a\a");
      s_.timer.Pause(2);
    }
  }

  State ResultWords() {
    s_.console.Line("Setting Q0V1");
    s_.port.PurgeOutput();
    s_.port.PurgeInput();
    modem_.Send(kResultWordsCommand);
    const Reply reply = modem_.ReplyWait();
    if (reply == Reply::kPortLost) return State::kPortLost;
    // Not fatal: a modem in data mode gives no OK here either, and the later steps deal with that.
    if (reply != Reply::kOk) s_.console.Line("failed");
    return State::kFirstHangUp;
  }

  // Pause 3, purge, "ATH0": the hang-up command of the opening and of
  // every cycle.
  Reply TryHangUp() {
    // The pause comes before the purge, so that input arriving meanwhile is discarded and not read
    // as the reply to ATH0.
    s_.timer.Pause(3);
    s_.port.PurgeInput();
    modem_.Send(kHangUpCommand);
    return modem_.ReplyWait();
  }

  State FirstHangUp() {
    s_.console.Line(kTryHangUp);
    const Reply reply = TryHangUp();
    if (reply == Reply::kPortLost) return State::kPortLost;
    if (reply == Reply::kOk) {
      blank_lines_ = 2;
      return State::kDisconnected;
    }
    return State::kFirstDtrDrop;
  }

  State FirstDtrDrop() {
    s_.console.Line("dropping DTR");
    s_.console.Line(DropDtr() ? kDtrWorked : "DTR Drop failed.");
    cycles_ = 0;
    return State::kCycleTest;
  }

  State CycleHangUp() {
    s_.console.Line("");
    s_.console.Line(kTryHangUp);
    // Takes at most one key per cycle: with "a", "b", Escape queued, the third cycle stops.
    // ReadKey runs only when a key is waiting.
    if (s_.keyboard.KeyWaiting() && s_.keyboard.ReadKey() == kEscapeKey) {
      return State::kStopped;
    }
    const Reply reply = TryHangUp();
    if (reply == Reply::kPortLost) return State::kPortLost;
    if (reply == Reply::kOk) {
      blank_lines_ = 3;
      return State::kDisconnected;
    }
    return State::kTimedEscape;
  }

  State TimedEscape() {
    if (!SendIgnoringReply(kResultWordsCommand)) return State::kPortLost;
    s_.console.Line("ATH0 failed, get modem into command mode.");
    s_.console.Line("Trying TIES: +++AT<CR>");
    // A late reply to the command above falls into this pause and is purged, so its OK cannot pass
    // for an answer to the escape.
    s_.timer.Pause(3);
    s_.port.PurgeOutput();
    s_.port.PurgeInput();
    modem_.Send(kTimedEscapeCommand);
    return EndOfEscape(modem_.ReplyWait(), State::kGuardEscape);
  }

  State GuardEscape() {
    if (!SendIgnoringReply(kResultWordsCommand)) return State::kPortLost;
    s_.console.Line("TIES failed, trying <guard> +++ <guard>");
    s_.timer.Pause(20);
    s_.port.PurgeOutput();
    s_.port.PurgeInput();
    // The plain name is the namespace's escape string, not State::kGuardEscape, which needs its
    // scope.
    modem_.Send(kGuardEscape);
    // Second half of the guard time. The OK may arrive during this pause, so input must not be
    // purged before the reply is read.
    s_.timer.Pause(20);
    return EndOfEscape(modem_.ReplyWait(), State::kDtrDrop);
  }

  // After an escape: on "OK" the cycle is done, else `next` runs.
  State EndOfEscape(Reply reply, State next) {
    if (reply == Reply::kPortLost) return State::kPortLost;
    if (reply == Reply::kOk) {
      // This path skips DtrDrop, which does the other increment, so a finished cycle is counted
      // once.
      ++cycles_;
      return State::kCycleTest;
    }
    return next;
  }

  State DtrDrop() {
    s_.console.Line("TIES and '302 failed, trying to drop DTR");
    if (!DropDtr()) {
      s_.console.Line(
          "CANNOT GET MODEM INTO COMMAND MODE - - - RESET OR CYCLE POWER");
      // A refused drop does not end the run: the alarm takes the place of the reply wait and the
      // cycle still counts.
      Alarm();
    } else {
      s_.console.Line(kDtrWorked);
      if (!SendIgnoringReply(kResultWordsCommand)) return State::kPortLost;
    }
    ++cycles_;
    return State::kCycleTest;
  }

  State Disconnected() {
    for (int i = 0; i < blank_lines_; ++i) s_.console.Line("");
    s_.console.Line("Dis-connected.");
    outcome_ = kExitDisconnected;
    return State::kEnd;
  }

  State GiveUp() {
    s_.console.Line("COULD NOT DIS-CONNECT ! ! ! ! ! !");
    Alarm();
    return State::kEnd;
  }

  Services s_;
  ModemExchange modem_;
  // Starts as the failure status, which is why GiveUp can leave it alone.
  int outcome_ = kExitStillConnected;
  int cycles_ = 0;
  int blank_lines_ = 0;
};

}  // namespace

int HangUp(Services services) { return Procedure(services).Run(); }

}  // namespace keldro
