/*
 * Turns heard bytes and passing time into the modem's replies, with b_.online choosing for each
 * byte between gathering a command line and watching for an escape. Both paths share last_heard_,
 * so the guard time also counts from bytes heard in command mode. "+++AT<CR>" takes effect within
 * Hear, a guard-time escape only once Tick is called at or after DueAt.
 */
#include "sim/modem/modem_model.h"

#include <utility>

namespace sim {

ModemModel::ModemModel(ModemBehaviour behaviour) : b_(std::move(behaviour)) {}

std::string ModemModel::Answer() const {
  return b_.answers ? "\r\n" + b_.result + "\r\n" : "";
}

std::string ModemModel::Hear(std::string_view bytes, uint32_t now) {
  std::string said;
  for (char c : bytes) said += HearByte(c, now);
  return said;
}

std::optional<uint32_t> ModemModel::DueAt() const {
  if (!escape_pending_) return std::nullopt;
  return escape_at_;
}

std::string ModemModel::Tick(uint32_t now) {
  // The signed difference keeps the order right when the clock wraps: with escape_at_ 1300, a now
  // of 1250 gives -50 and waits, 1300 gives 0 and completes.
  if (!escape_pending_ || static_cast<int32_t>(now - escape_at_) < 0) return "";
  escape_pending_ = false;
  b_.online = false;
  plus_ = 0;
  heard_.Clear();
  line_length_ = 0;
  return Answer();
}

std::string ModemModel::HearByte(char c, uint32_t now) {
  // Must be worked out before last_heard_ moves to now, or the gap would be lost.
  const bool quiet_before =
      !heard_anything_ || now - last_heard_ >= b_.guard_ms;
  heard_anything_ = true;
  last_heard_ = now;
  if (b_.online) return HearOnline(c, now, quiet_before);

  std::string said;
  if (b_.echo && b_.answers) said.push_back(c);
  heard_.Append(std::string_view(&c, 1));
  // The command line ends at the carriage return; an overlong one is cut
  // into pieces that are no commands.
  if (!heard_.MoveInto(line_, line_length_, kCommandCapacity, '\r')) return said;
  const std::string_view line(line_, static_cast<size_t>(line_length_));
  line_length_ = 0;
  if (line.back() != '\r') return said;
  return said + Command(line.substr(0, line.size() - 1), now);
}

std::string ModemModel::Command(std::string_view line, uint32_t now) {
  std::string upper(line);
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // A modem hunts for "AT": what comes before it (a stray "+++") is passed
  // over.
  const size_t at = upper.rfind("AT");
  if (at == std::string::npos) return "";
  if (b_.ignores_hangup && upper.find("ATH0") != std::string::npos) return "";
  if (commands_ != nullptr) {
    // "+++ATi6" reaches the handler as "I6". An empty reply means silence; nullopt falls through
    // to the plain answer.
    if (std::optional<std::string> reply = commands_->Command(upper.substr(at + 2), now)) {
      return b_.answers ? *reply : "";
    }
  }
  return Answer();
}

void ModemModel::GoOnline(uint32_t now) {
  b_.online = true;
  heard_anything_ = true;
  last_heard_ = now;
  plus_ = 0;
  escape_pending_ = false;
  data_.clear();
}

void ModemModel::GoOffline() {
  b_.online = false;
  plus_ = 0;
  escape_pending_ = false;
  heard_.Clear();
  line_length_ = 0;
}

std::string ModemModel::HearOnline(char c, uint32_t now, bool quiet_before) {
  // Any byte spoils a guard escape that waits for its quiet time.
  escape_pending_ = false;
  if (c != '+') {
    plus_ = 0;
  } else if (quiet_before) {
    plus_ = 1;  // a "+" after the guard time starts an escape
  } else if (plus_ > 0) {
    ++plus_;
  }
  // For "+++" in one Hear call after a quiet second, the first gives 1, the others 2 and 3. A
  // fourth gives 4 and no escape.
  if (plus_ == 3 && b_.takes_guard) {
    escape_pending_ = true;
    escape_at_ = now + b_.guard_ms;
  }
  data_.push_back(c);
  // The comparison below needs just the last six bytes, so a long call need not grow data_.
  if (data_.size() > 64) data_.erase(0, data_.size() - 64);
  if (b_.takes_ties && data_.size() >= 6 &&
      data_.compare(data_.size() - 6, 6, "+++AT\r") == 0) {
    data_.clear();
    plus_ = 0;
    b_.online = false;
    return Answer();
  }
  return "";
}

}  // namespace sim
