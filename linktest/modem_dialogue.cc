#include "modem_dialogue.h"

#include "text/visible_text.h"

namespace linktest {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Result words that end a call attempt.
bool IsCallFailure(std::string_view line) {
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
  if (goal_ == Goal::kHangUp) {
    step_ = Step::kGuardBefore;  // the line must be quiet before "+++"
    deadline_ = now + times_.guard_ms;
    return;
  }
  step_ = Step::kInit;
  Send("ATQ0V1\r");
  deadline_ = now + times_.command_ms;
}

void ModemDialogue::Wake(int64_t now) {
  if (finished_ || now < deadline_) return;
  switch (step_) {
    case Step::kStart:
      Start(now);
      break;
    case Step::kInit:
      Fail("the modem does not answer AT commands (no OK to ATQ0V1)");
      break;
    case Step::kDialling:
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
    case Step::kGuardBefore:
      Send("+++");
      step_ = Step::kGuardAfter;
      deadline_ = now + times_.guard_ms;
      break;
    case Step::kGuardAfter:
      Send("ATH0\r");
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
  if (step_ == Step::kGuardBefore && !bytes.empty()) {
    deadline_ = now + times_.guard_ms;  // the line is not quiet yet
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      if (partial_.size() < 256) partial_ += c;
      continue;
    }
    if (partial_.empty()) continue;
    std::string line;
    line.swap(partial_);
    Line(line, now);
    if (finished_) {
      leftover_.append(bytes.substr(i + 1));
      return;
    }
  }
}

void ModemDialogue::Line(const std::string& raw, int64_t now) {
  size_t first = raw.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::string line = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
  note_("Modem: " + base::VisibleText(line));
  const bool ok = line == "OK";
  switch (step_) {
    case Step::kInit:
      if (ok && goal_ == Goal::kDial) {
        Send("ATD" + number_ + "\r");
        step_ = Step::kDialling;
        deadline_ = now + times_.connect_ms;
      } else if (ok) {
        step_ = Step::kWaitRing;
        deadline_ = kNever;
      } else if (line == "ERROR") {
        Fail("the modem refused ATQ0V1 (ERROR)");
      }
      break;
    case Step::kDialling:
    case Step::kAnswering:
    case Step::kWaitRing:
      if (StartsWith(line, "CONNECT")) {
        connect_ = base::VisibleText(line);
        finished_ = true;
      } else if (step_ == Step::kWaitRing && line == "RING") {
        Send("ATA\r");
        step_ = Step::kAnswering;
        deadline_ = now + times_.connect_ms;
      } else if (step_ != Step::kWaitRing && IsCallFailure(line)) {
        Fail((step_ == Step::kDialling ? "dialling " + number_ : std::string("answering")) +
             ": " + base::VisibleText(line));
      }
      break;
    case Step::kHangingUp:
      if (ok) finished_ = true;
      break;
    default:
      break;
  }
}

}  // namespace linktest
