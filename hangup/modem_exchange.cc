#include "modem_exchange.h"

#include <cstring>
#include <string>

#include "text/visible_text.h"

namespace keldro {
namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// `line` without blanks, carriage returns and line feeds at either end.
std::string_view Trim(std::string_view line) {
  while (!line.empty() && IsTrimmed(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
  return line;
}

}  // namespace

void ModemExchange::Send(std::string_view command) {
  s_.port.SendText(command);
}

Reply ModemExchange::ReplyWait() {
  const uint32_t start = s_.timer.Clock();
  // Elapsed time, so that the wrap of the 32-bit clock does no harm.
  while (s_.timer.Clock() - start <= kReplyDeadlineMs) {
    s_.port.ClearFault();
    const int result = s_.port.ReadLine(reply_, kReplyBufferSize,
                                        kReadTimeoutMs, '\r');
    const base::Status fault = s_.port.fault();
    if (!fault.ok()) {
      s_.console.Text("Error reading from mdem:" + fault.message() + ".");
      s_.console.Line("");
      s_.port.ClearFault();
      if (fault.detail() == base::kPortGone) return Reply::kPortLost;
      continue;
    }
    // The buffer may hold NUL bytes from line noise: what counts is what
    // the read brought, up to its end.
    const std::string_view received(
        reply_, result >= 0 ? static_cast<size_t>(result) : strlen(reply_));
    const bool timed_out = result == base::kReadTimedOut;
    if (!timed_out) {
      const std::string_view line = Trim(received);
      if (!line.empty()) s_.console.Line(base::VisibleText(line));
    }
    if (received.find("OK") != std::string_view::npos) return Reply::kOk;
    if (timed_out) {
      s_.console.Line("Timeout.");
      return Reply::kNoOk;
    }
  }
  return Reply::kNoOk;
}

}  // namespace keldro
