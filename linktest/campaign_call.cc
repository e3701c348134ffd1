/*
 * Talks to the modem in command mode through small state machines that the session loop drives.
 * Each puts bytes into out_, which Sent() empties, and moves on when Received() sees a whole line
 * or Wake() finds the deadline passed. The deadlines start at 0, so the first Wake() sets a role
 * going. CallDialogue ends at CONNECT and keeps the bytes after it for the measuring run;
 * CommandQuery and HangUpCall serve once the line is down or has to come down.
 */
#include "campaign_call.h"


#include "text/ascii_case.h"
#include "text/utf8.h"
#include "text/visible_text.h"

namespace linktest {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The modem's words that end a dial, and the outcome of each.
struct DialWord {
  const char* word;
  Outcome outcome;
};
// Matched as prefixes of a line. No entry is a prefix of another, so their order does not matter.
constexpr DialWord kDialWords[] = {
    {"BUSY", Outcome::kBusy},           {"NO ANSWER", Outcome::kNoAnswer},
    {"NO CARRIER", Outcome::kNoCarrier}, {"NO DIALTONE", Outcome::kNoDialtone},
    {"NO DIAL TONE", Outcome::kNoDialtone}, {"ERROR", Outcome::kError},
    {"DELAYED", Outcome::kError},       {"BLACKLISTED", Outcome::kError},
};

// Bytes above 0x7F as the characters U+0080..U+00FF, so that any reply is
// UTF-8; "\r" dropped.
std::string AsUtf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Without the cast, a byte such as 0xE9 would be negative where char is signed, instead of
    // giving U+00E9.
    if (c != '\r') base::AppendUtf8(static_cast<unsigned char>(c), &out);
  }
  return out;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

ConnectInfo ParseConnect(std::string_view line) {
  ConnectInfo info;
  if (!StartsWith(line, "CONNECT")) return info;
  std::string_view rest = line.substr(7);
  std::vector<std::string> words;
  std::string word;
  for (const char c : rest) {
    if (c == '/' || c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  size_t first = 0;
  // At most nine digits, so stoll cannot overflow or throw. "CONNECT FAX" has no such word: the
  // rate stays unset and "FAX" goes to the protocol words.
  if (!words.empty() && !words[0].empty() &&
      words[0].find_first_not_of("0123456789") == std::string::npos && words[0].size() < 10) {
    info.rate = std::stoll(words[0]);
    first = 1;
  }
  info.protocol.assign(words.begin() + static_cast<long>(first), words.end());
  return info;
}

std::vector<std::string> LineSplitter::Add(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') {
      // Noise without line ends cannot grow the buffer: what exceeds 512 bytes is dropped, and the
      // line comes out shortened.
      if (partial_.size() < 512) partial_ += c;
      continue;
    }
    const std::string line = Trim(partial_);
    partial_.clear();
    // In a CR LF pair the CR completes the line and the LF then finds nothing, so no blank line
    // comes out.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// --- CallDialogue ---

CallDialogue::CallDialogue(std::vector<std::string> init, std::string number,
                           const CallTimes& times)
    : number_(std::move(number)), times_(times) {
  // Echo off, result codes on and in words: Line() compares words such as OK and would not know
  // numeric codes.
  commands_.push_back("ATE0Q0V1");
  for (std::string& c : init) {
    if (!c.empty()) commands_.push_back(std::move(c));
  }
}

void CallDialogue::Next(int64_t now) {
  if (index_ < commands_.size()) {
    step_ = kCommand;
    out_ += commands_[index_] + "\r";
    deadline_ = now + times_.command_ms;
    return;
  }
  step_ = kDialling;
  out_ += "ATD" + number_ + "\r";
  dial_pending_ = true;
  // Holds only while the dial command is going out; Sent() sets it anew once the last byte has
  // left.
  deadline_ = now + times_.connect_ms;
}

void CallDialogue::Sent(size_t count, int64_t now) {
  out_.erase(0, count);
  if (dial_pending_ && out_.empty()) {
    dial_pending_ = false;
    dial_sent_ = now;  // the handshake runs from here
    deadline_ = now + times_.connect_ms;
  }
}

void CallDialogue::Wake(int64_t now) {
  if (finished_ || now < deadline_) return;
  if (step_ == kStart) {
    Next(now);
    return;
  }
  if (step_ == kCommand) {
    // Silent only if no command drew a reply. When ATE0Q0V1 got its OK and a later command times
    // out, the call fails as an error and Call() does not start the rescue.
    silent_ = !answered_;
    End(Outcome::kError, "no reply to " + commands_[index_] + " within " +
                             std::to_string(times_.command_ms / 1000) + " s");
    return;
  }
  needs_hang_up_ = true;
  End(Outcome::kConnectTimeout,
      "no CONNECT within " + std::to_string(times_.connect_ms / 1000) + " s of dialling");
}

void CallDialogue::Received(std::string_view bytes, int64_t now) {
  if (finished_) {
    leftover_.append(bytes);
    return;
  }
  // The data after CONNECT is not a line: split by hand.
  size_t used = 0;
  while (used < bytes.size() && !finished_) {
    const size_t end = bytes.find_first_of("\r\n", used);
    // One line at a time, its end included, so that nothing after CONNECT is taken for a line:
    // "CONNECT 2400\r\nabc" stops after the CR and leaves "\nabc" as leftover.
    const size_t stop = end == std::string_view::npos ? bytes.size() : end + 1;
    for (const std::string& line : lines_.Add(bytes.substr(used, stop - used))) Line(line, now);
    used = stop;
  }
  if (finished_ && used < bytes.size()) leftover_.append(bytes.substr(used));
}

void CallDialogue::Line(const std::string& line, int64_t now) {
  if (finished_) return;
  // Lines other than OK and ERROR, such as an echo or RING, are passed over, and the deadline
  // keeps running.
  if (step_ == kCommand) {
    if (line == "OK") {
      answered_ = true;
      ++index_;
      Next(now);
    } else if (line == "ERROR") {
      answered_ = true;
      End(Outcome::kError,
          "the modem refused " + base::VisibleText(commands_[index_]) + " (ERROR)");
    }
    return;
  }
  if (step_ != kDialling) return;
  if (StartsWith(line, "CONNECT")) {
    connected_ = true;
    connect_ = base::VisibleText(line);
    if (dial_sent_ >= 0) handshake_ms_ = now - dial_sent_;
    finished_ = true;
    return;
  }
  for (const DialWord& w : kDialWords) {
    if (StartsWith(line, w.word)) {
      End(w.outcome, "the modem says " + base::VisibleText(line));
      return;
    }
  }
}

// --- CommandQuery ---

CommandQuery::CommandQuery(std::string command, int64_t timeout_ms)
    : command_(std::move(command)), timeout_ms_(timeout_ms) {}

void CommandQuery::Wake(int64_t now) {
  if (finished_ || now < deadline_) return;
  if (!started_) {
    started_ = true;
    out_ = command_ + "\r";
    deadline_ = now + timeout_ms_;
    return;
  }
  finished_ = true;  // no final word: what came is the reply
}

void CommandQuery::Received(std::string_view bytes, int64_t) {
  if (finished_) return;
  raw_.append(bytes);
  // Bytes past 64 KiB are dropped; a final word among them is not seen, and the query then ends by
  // its time-out.
  if (raw_.size() > 65536) raw_.resize(65536);
  // Look for a whole final line.
  size_t start = 0;
  while (start < raw_.size()) {
    const size_t end = raw_.find_first_of("\r\n", start);
    // A last line without its end may still be growing, so it waits for more bytes; the scan
    // starts again from the front each time.
    if (end == std::string::npos) break;
    const std::string line = Trim(std::string_view(raw_).substr(start, end - start));
    if (line == "OK" || line == "ERROR") {
      answered_ = true;
      finished_ = true;
      // An OK is left out by ending the reply where its line starts; an ERROR is kept by ending
      // after it. After a time-out the value stays npos and reply() takes all that came.
      reply_end_ = line == "OK" ? start : end;
      return;
    }
    start = end + 1;
  }
}

std::string CommandQuery::reply() const {
  const std::string_view raw = std::string_view(raw_).substr(0, std::min(reply_end_, raw_.size()));
  std::vector<std::string> lines;
  size_t at = 0;
  bool echo_seen = false;
  while (at < raw.size()) {
    size_t end = raw.find('\n', at);
    if (end == std::string_view::npos) end = raw.size();
    std::string line = AsUtf8(raw.substr(at, end - at));
    at = end + 1;
    // Only the first line can be the echo. "ATI6\r\r\n" matches the command ATI6, as AsUtf8() has
    // dropped both CRs.
    if (!echo_seen && lines.empty() && base::SameIgnoringCase(Trim(line), command_)) {
      echo_seen = true;
      continue;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// --- HangUpCall ---

HangUpCall::HangUpCall(bool escape, const CallTimes& times) : escape_(escape), times_(times) {}

void HangUpCall::SendHangUp(int64_t now) {
  out_ += "ATH0\r";
  step_ = kHangingUp;
  deadline_ = now + times_.command_ms;
}

void HangUpCall::Wake(int64_t now) {
  if (finished_ || now < deadline_) return;
  switch (step_) {
    case kStart:
      if (!escape_) {
        SendHangUp(now);
      } else {
        step_ = kGuardBefore;
        deadline_ = now + times_.guard_ms;
      }
      break;
    case kGuardBefore:
      out_ += "+++";
      step_ = kGuardAfter;
      // Time for the silence and then for the OK, 1100 + 5000 ms by default. If no OK comes, ATH0
      // is sent all the same.
      deadline_ = now + times_.guard_ms + times_.command_ms;
      break;
    case kGuardAfter:
      SendHangUp(now);
      break;
    case kHangingUp:
      finished_ = true;  // no OK
      break;
  }
}

void HangUpCall::Received(std::string_view bytes, int64_t now) {
  if (finished_) return;
  // The silence before "+++" must be unbroken, or the modem takes the plus signs as data; so each
  // arrival starts it over.
  if (step_ == kGuardBefore && !bytes.empty()) deadline_ = now + times_.guard_ms;
  for (const std::string& line : lines_.Add(bytes)) {
    if (step_ == kHangingUp && line == "OK") {
      ok_ = true;
      finished_ = true;
      return;
    }
    if ((step_ == kGuardAfter && line == "OK") || StartsWith(line, "NO CARRIER")) {
      // While ATH0 is already out, NO CARRIER is passed over: a second ATH0 is not sent, and the
      // OK is still awaited.
      if (step_ != kHangingUp) SendHangUp(now);
    }
  }
}

}  // namespace linktest
