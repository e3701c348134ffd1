/*
 * Drives a modem through one goal: dialling, answering a call, hanging up, or waiting for the
 * caller to hang up. It is a state machine that does no waiting of its own: Start picks the first
 * step, Received cuts incoming bytes into lines that Line acts on, and Wake acts once the current
 * step's deadline has passed. The three share step_ and deadline_, so a change of step has to set
 * the deadline that belongs to it. Once finished_ is set, further bytes are collected in leftover_
 * rather than read as modem replies.
 */
#include "modem_dialogue.h"

#include "text/visible_text.h"

namespace linktest {
namespace {

// A text shorter than the prefix is no match, since substr stops at its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Result words that end a call attempt.
bool IsCallFailure(std::string_view line) {
  // Matched as prefixes, so a word followed by further detail still counts.
  const char* const kWords[] = {"BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE",
                                "NO ANSWER", "ERROR", "DELAYED", "BLACKLISTED"};
  for (const char* word : kWords) {
    if (StartsWith(line, word)) return true;
  }
  return false;
}

}  // namespace

ModemDialogue::ModemDialogue(Goal goal, std::string number, const DialogueTimes& times,
                             std::function<void(std::string)> note)
    : goal_(goal), number_(std::move(number)), times_(times), note_(std::move(note)) {}

void ModemDialogue::Start(int64_t now) {
  // Hanging up and awaiting carrier loss begin with a call still up, so neither sends the ATE0Q0V1
  // set-up that the other goals start with.
  if (goal_ == Goal::kHangUp) {
    step_ = Step::kGuardBefore;  // the line must be quiet before "+++"
    deadline_ = now + times_.guard_ms;
    return;
  }
  if (goal_ == Goal::kAwaitCarrierLoss) {
    step_ = Step::kAwaitCarrierLoss;
    deadline_ = now + times_.carrier_ms;
    return;
  }
  step_ = Step::kInit;
  Command("ATE0Q0V1");
  deadline_ = now + times_.command_ms;
}

void ModemDialogue::Wake(int64_t now) {
  // Waking early is harmless: nothing happens until the deadline, and nothing after the end.
  if (finished_ || now < deadline_) return;
  switch (step_) {
    case Step::kStart:
      Start(now);
      break;
    case Step::kInit:
      silent_ = true;
      Fail("the modem does not answer AT commands (no OK to ATE0Q0V1)");
      break;
    case Step::kDialling:
      // With no result word seen, the modem may still be working on the call, so the owner is told
      // that a hang-up is needed.
      needs_hang_up_ = true;
      Fail("no CONNECT within " + std::to_string(times_.connect_ms / 1000) + " s of dialling");
      break;
    case Step::kWaitRing:
      deadline_ = kNever;
      break;
    case Step::kAnswering:
      needs_hang_up_ = true;
      Fail("no CONNECT within " + std::to_string(times_.connect_ms / 1000) + " s of ATA");
      break;
    case Step::kAwaitCarrierLoss:
      Fail("the caller did not hang up within " + std::to_string(times_.carrier_ms / 1000) +
           " s");
      break;
    case Step::kGuardBefore:
      // Appended bare, with no line ending. Clearing echo_ keeps an earlier command's text from
      // swallowing a later line.
      out_ += "+++";
      echo_.clear();
      step_ = Step::kGuardAfter;
      deadline_ = now + times_.guard_ms;
      break;
    // ATH0 goes out when this second quiet time has run out; an OK to the escape arriving sooner
    // changes nothing in Line.
    case Step::kGuardAfter:
      Command("ATH0");
      step_ = Step::kHangingUp;
      deadline_ = now + times_.command_ms;
      break;
    case Step::kHangingUp:
      Fail("the modem did not answer ATH0 with OK");
      break;
  }
}

void ModemDialogue::Received(std::string_view bytes, int64_t now) {
  if (finished_) {
    leftover_.append(bytes);
    return;
  }
  // Each arrival restarts the full quiet time: with a guard of 1000 ms, a byte at 900 ms moves the
  // escape to 1900 ms.
  if (step_ == Step::kGuardBefore && !bytes.empty()) {
    deadline_ = now + times_.guard_ms;  // the line is not quiet yet
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      // Line noise without line ends cannot grow the buffer past 256 bytes; the excess is dropped,
      // and the line still ends at the next CR or LF.
      if (partial_.size() < 256) partial_ += c;
      continue;
    }
    // The LF of a CR LF pair ends an empty line, which is skipped.
    if (partial_.empty()) continue;
    std::string line;
    line.swap(partial_);
    Line(line, now);
    if (finished_) {
      // What follows the final line's CR is kept for the owner: "CONNECT 57600\r\nabc" leaves
      // "\nabc", LF included.
      leftover_.append(bytes.substr(i + 1));
      return;
    }
  }
}

void ModemDialogue::Line(const std::string& raw, int64_t now, bool from_modem) {
  size_t first = raw.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::string line = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
  // Just one echo is expected per command, so a second identical line is treated as a reply.
  if (!echo_.empty() && line == echo_) {
    echo_.clear();  // a modem that still echoes (the first command, or no E0)
    return;
  }
  // The caller's escape, passed on as data before its modem hangs up.
  if (step_ == Step::kAwaitCarrierLoss && line.find_first_not_of('+') == std::string::npos) return;
  // A line not from the modem is left out of the notes but still moves the steps below.
  if (from_modem) note_("Modem: " + base::VisibleText(line));
  const bool ok = line == "OK";
  switch (step_) {
    case Step::kInit:
      if (ok && goal_ == Goal::kDial) {
        Command("ATD" + number_);
        step_ = Step::kDialling;
        deadline_ = now + times_.connect_ms;
      } else if (ok) {
        step_ = Step::kWaitRing;
        deadline_ = kNever;
      } else if (line == "ERROR") {
        Fail("the modem refused ATE0Q0V1 (ERROR)");
      }
      break;
    case Step::kDialling:
    case Step::kAnswering:
    case Step::kWaitRing:
      // Also accepted while waiting for RING, because a modem that answers by itself may connect
      // without an ATA.
      if (StartsWith(line, "CONNECT")) {
        connect_ = base::VisibleText(line);
        finished_ = true;
      } else if (step_ == Step::kWaitRing && line == "RING") {
        Command("ATA");
        step_ = Step::kAnswering;
        deadline_ = now + times_.connect_ms;
      } else if (step_ == Step::kAnswering && IsCallFailure(line)) {
        // A modem that answers by itself takes ATA for a second answer (or
        // an abort): its own CONNECT, or the next RING, may still come.
        step_ = Step::kWaitRing;
        deadline_ = kNever;
      } else if (step_ == Step::kDialling && IsCallFailure(line)) {
        Fail("dialling " + number_ + ": " + base::VisibleText(line));
      }
      break;
    case Step::kAwaitCarrierLoss:
      if (StartsWith(line, "NO CARRIER")) finished_ = true;
      break;
    case Step::kGuardBefore:
    case Step::kGuardAfter:
      // The modem is already back in command mode, so the remaining guard time is skipped; ATH0 is
      // still sent and its OK awaited.
      if (StartsWith(line, "NO CARRIER")) {  // the far end hung up: no escape needed
        Command("ATH0");
        step_ = Step::kHangingUp;
        deadline_ = now + times_.command_ms;
      }
      break;
    case Step::kHangingUp:
      // Other lines, a late NO CARRIER among them, are passed over until OK or the deadline.
      if (ok) finished_ = true;
      break;
    default:
      break;
  }
}

}  // namespace linktest
