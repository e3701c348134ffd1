/*
 * Recognises which of four layouts a modem's statistics reply has and picks the known figures out
 * of it. ParseStatsReply splits the reply into lines and offers it to one parser after another;
 * each fills a ModemStats and says whether the layout is its own, and the first to accept wins.
 * The order runs from the most distinctive to the loosest: a fixed tag, then dotted lines, then
 * KEY: value on every line, and last a search for labels anywhere. A reply nobody accepts is still
 * returned whole, with nothing parsed.
 */
#include "stats_reply.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace linktest {
namespace {

// Splits at '\n' only; a '\r' stays at the end of its line and goes when the parsers trim. A final
// line end yields one more, empty line, and an empty text yields a single empty line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The cast matters here and below: the character functions are undefined for negative values,
// which line noise above 0x7F would give where char is signed.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole decimal number at the start of `text` (blanks first allowed).
std::optional<int64_t> LeadingInteger(std::string_view text) {
  // "28800 BPS" gives 28800. A sign is not accepted, so "-5" gives nothing, and a number too large
  // for 64 bits becomes the largest one.
  const std::string t = Trim(text);
  size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  if (i == 0) return std::nullopt;
  return std::strtoll(t.substr(0, i).c_str(), nullptr, 10);
}

// Unlike LeadingInteger this takes a sign and a fraction: "38.5 dB" gives 38.5. When strtod
// consumes nothing, the result is empty and not 0, so a missing figure is not mistaken for a
// measured zero.
std::optional<double> LeadingNumber(std::string_view text) {
  const std::string t = Trim(text);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) return std::nullopt;
  return v;
}

// --- Conexant: DIAG <2A4D3263 0=11 1=0 ... 34=7080 ...> ---

bool ParseConexant(std::string_view reply, ModemStats* s) {
  const size_t tag = reply.find("DIAG <2A4D3263");
  if (tag == std::string_view::npos) return false;
  std::string_view rest = reply.substr(tag);
  size_t at = 0;
  // Finds each '=' and widens from it over hex digits, left for the key and right for the value;
  // anything else ends them. Both are hexadecimal: "34=7080" is key 0x34 with 0x7080, a tx_rate of
  // 28800.
  while ((at = rest.find('=', at)) != std::string_view::npos) {
    size_t k = at;
    while (k > 0 && std::isxdigit(static_cast<unsigned char>(rest[k - 1]))) --k;
    size_t v = at + 1;
    while (v < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[v]))) ++v;
    const std::string key(rest.substr(k, at - k));
    const std::string value(rest.substr(at + 1, v - at - 1));
    // Beyond the '=' even when the value is empty, so the search moves on in every pass.
    at = v;
    if (key.empty() || value.empty()) continue;
    const int64_t n = std::strtoll(value.c_str(), nullptr, 16);
    const long id = std::strtol(key.c_str(), nullptr, 16);
    switch (id) {
      case 0x17: s->round_trip_ms = n; break;
      case 0x32: s->retrains_requested = n; break;
      case 0x33: s->retrains_granted = n; break;
      case 0x34: s->tx_rate = n; break;
      case 0x35: s->rx_rate = n; break;
      case 0x58: s->blocks_resent = n; break;
      // Kept as the hex text the modem sent, unlike the figures above.
      case 0x60: s->termination = "cause " + value; break;
      default: break;
    }
  }
  // The tag alone decides: a reply with it is accepted even when none of the keys is known.
  return true;
}

// --- Multi-Tech AT&V1: LABEL........ value ---

bool DottedLine(const std::string& line, std::string* label, std::string* value) {
  // "Last TX Rate..... 28800 BPS" becomes the label "last tx rate" and the value "28800 BPS".
  // Three dots are needed, so a lone full stop or decimal point does not split a line, and a line
  // that starts with them has no label. The value may be empty.
  const size_t dots = line.find("...");
  if (dots == std::string::npos || dots == 0) return false;
  size_t v = dots;
  while (v < line.size() && line[v] == '.') ++v;
  *label = Lower(Trim(line.substr(0, dots)));
  *value = Trim(line.substr(v));
  return !label->empty();
}

bool ParseMultiTech(const std::vector<std::string>& lines, ModemStats* s) {
  int dotted = 0;
  std::optional<int64_t> local, remote;
  for (const std::string& line : lines) {
    std::string label, value;
    if (!DottedLine(line, &label, &value)) continue;
    // Lines with unknown labels count too: the layout is recognised by its dots, not by its words.
    ++dotted;
    if (label == "termination reason") s->termination = value;
    else if (label == "last tx rate") s->tx_rate = LeadingInteger(value);
    else if (label == "last rx rate") s->rx_rate = LeadingInteger(value);
    else if (label == "retrains requested") s->retrains_requested = LeadingInteger(value);
    else if (label == "retrains granted") s->retrains_granted = LeadingInteger(value);
    else if (label == "local rtrn count") local = LeadingInteger(value);
    else if (label == "remote rtrn count") remote = LeadingInteger(value);
    else if (label == "round trip delay") s->round_trip_ms = LeadingInteger(value);
    else if (label == "snr" || label == "signal to noise") s->snr_db = LeadingNumber(value);
    else if (label == "blocks resent") s->blocks_resent = LeadingInteger(value);
  }
  // A total the modem gives itself takes precedence. Otherwise the two sides are added, a missing
  // one as 0: local 1 and remote 2 give 3, local 1 alone gives 1. With neither, the field stays
  // unset.
  if (!s->retrains_granted && (local || remote)) {
    s->retrains_granted = local.value_or(0) + remote.value_or(0);
  }
  // One dotted line could be chance, so two are asked for. The refusal comes after fields may have
  // been set, so the caller must clear them.
  return dotted >= 2;
}

// --- USR ATI6 / ATI11: labels followed by blanks and a value, one or two
// pairs a line ---

struct UsrLabel {
  const char* label;  // as the modem writes it, case ignored
  int field;
};
enum { kTx, kRx, kRequested, kGranted, kResent, kRoundTrip, kSnr, kTermination, kLocal, kRemote };
// Labels must be in lower case, as they are looked up in a lowered line, and blanks must match
// exactly, hence the entry with two.
const UsrLabel kUsrLabels[] = {
    {"final transmit carrier rate", kTx},  {"final receive carrier rate", kRx},
    {"final receive  carrier rate", kRx},  {"retrains requested", kRequested},
    {"retrains granted", kGranted},        {"blocks resent", kResent},
    {"round trip delay (msec)", kRoundTrip}, {"round trip delay", kRoundTrip},
    {"signal to noise ratio (db)", kSnr},  {"snr (db)", kSnr},
    {"call termination cause", kTermination}, {"call terminated because:", kTermination},
    {"termination reason", kTermination},
    {"disconnect reason is", kTermination}, {"retrains by local modem", kLocal},
    {"retrains by remote modem", kRemote},
};

bool ParseUsr(const std::vector<std::string>& lines, ModemStats* s) {
  int found = 0;
  std::optional<int64_t> local, remote;
  for (const std::string& line : lines) {
    const std::string lower = Lower(line);
    // Goes through all labels without stopping at a match, because a line can hold two pairs. In
    // "Retrains Requested  1   Retrains Granted  2" the first value ends at the gap after 1, and
    // the second label is found on its own. Lowering keeps the length, so a position in `lower`
    // also fits `line`.
    for (const UsrLabel& l : kUsrLabels) {
      const size_t at = lower.find(l.label);
      if (at == std::string::npos) continue;
      // The value runs to two blanks or the line's end.
      const size_t from = at + std::string_view(l.label).size();
      std::string rest = line.substr(from);
      // Trimmed before the gap is sought, or the blanks between label and value would count as the
      // gap and leave the value empty.
      const std::string trimmed = Trim(rest);
      const size_t gap = trimmed.find("  ");
      const std::string value = gap == std::string::npos ? trimmed : trimmed.substr(0, gap);
      if (value.empty()) continue;
      ++found;
      switch (l.field) {
        case kTx: s->tx_rate = LeadingInteger(value); break;
        case kRx: s->rx_rate = LeadingInteger(value); break;
        case kRequested: s->retrains_requested = LeadingInteger(value); break;
        case kGranted: s->retrains_granted = LeadingInteger(value); break;
        case kResent: s->blocks_resent = LeadingInteger(value); break;
        // "Round Trip Delay (msec) 12" matches both labels. The longer gives 12; the shorter is
        // left with "(msec) 12", which is no number and would wipe the 12 without this test.
        case kRoundTrip: if (!s->round_trip_ms) s->round_trip_ms = LeadingInteger(value); break;
        case kSnr: s->snr_db = LeadingNumber(value); break;
        // Takes the rest of the line and not `value`, so a reason with two blanks inside it is not
        // cut short.
        case kTermination: s->termination = trimmed; break;
        case kLocal: local = LeadingInteger(value); break;
        case kRemote: remote = LeadingInteger(value); break;
      }
    }
  }
  if (!s->retrains_granted && (local || remote)) {
    s->retrains_granted = local.value_or(0) + remote.value_or(0);
  }
  return found > 0;
}

// --- KEY: value ---

bool ParseKeyValue(const std::vector<std::string>& lines, ModemStats* s) {
  int pairs = 0;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    // One non-blank line without a colon, or with nothing before it, refuses the whole reply; this
    // strictness keeps ordinary text from passing as pairs. Only the first colon splits, so a
    // value may contain more.
    if (colon == std::string::npos || colon == 0) return false;
    std::string key = Lower(Trim(line.substr(0, colon)));
    // Makes spellings equal: "Round-Trip ms" and "round_trip_ms" are the same key.
    for (char& c : key) {
      if (c == ' ' || c == '-') c = '_';
    }
    const std::string value = Trim(line.substr(colon + 1));
    ++pairs;
    if (key == "tx_rate" || key == "transmit_rate") s->tx_rate = LeadingInteger(value);
    else if (key == "rx_rate" || key == "receive_rate") s->rx_rate = LeadingInteger(value);
    else if (key == "retrains_requested") s->retrains_requested = LeadingInteger(value);
    else if (key == "retrains_granted" || key == "retrains") s->retrains_granted = LeadingInteger(value);
    else if (key == "snr" || key == "snr_db") s->snr_db = LeadingNumber(value);
    else if (key == "round_trip" || key == "round_trip_ms" || key == "round_trip_delay")
      s->round_trip_ms = LeadingInteger(value);
    else if (key == "blocks_resent") s->blocks_resent = LeadingInteger(value);
    else if (key == "termination" || key == "termination_reason") s->termination = value;
  }
  return pairs > 0;
}

}  // namespace

StatsReply ParseStatsReply(std::string_view command, std::string_view reply) {
  StatsReply r;
  r.command = std::string(command);
  r.reply = std::string(reply);
  const std::vector<std::string> lines = Lines(reply);
  // Used by the parsers in turn and emptied before each later one, since one that refuses may have
  // filled part of it: a single dotted "Last TX Rate" line sets tx_rate and is then turned down.
  ModemStats s;
  if (ParseConexant(reply, &s)) {
    r.shape = "conexant";
  } else if (s = {}; ParseMultiTech(lines, &s)) {
    r.shape = "multitech";
  } else if (s = {}; ParseKeyValue(lines, &s)) {
    r.shape = "keyvalue";
  } else if (s = {}; ParseUsr(lines, &s)) {
    r.shape = "usr";
  } else {
    return r;  // "unknown": kept whole, nothing parsed
  }
  r.parsed = s;
  return r;
}

}  // namespace linktest
