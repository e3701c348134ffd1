/*
 * Turns one side's call counters into text that a terminal user reads and into JSON for the log.
 * StatsReply picks a report builder by the command text; each builder formats its lines from a
 * CallStats and hands them to Join, which ends them with CR LF. Nothing here changes the stats or
 * keeps state, so the counters must be up to date before the call: Link::Command refreshes
 * online_s first. The layouts are compared byte for byte with sample files in the tests, so
 * spacing and wording are part of the contract.
 */
#include "sim/link/call_stats.h"

#include <ctype.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace sim {
namespace {

// One line of at most 159 characters: snprintf cuts the rest off and still ends the buffer with a
// null. The values go through C varargs, so a std::string must be passed as c_str() and each
// integer must have the width its conversion names.
std::string Format(const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The last line gets its CR LF too, and an empty string in the list becomes a blank line in the
// reply.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Works on integers, so no rounding comes in: 325 gives "32.5".
std::string Tenths(int tenths) { return Format("%d.%d", tenths / 10, tenths % 10); }

// Hours are not wrapped into days and may grow past two digits; 83 seconds gives "00:01:23".
std::string Clock(int64_t seconds) {
  return Format("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

// The modulation a rate belongs to.
const char* Modulation(int bps) {
  // Cleared stats have rate 0, which reports no connection instead of falling through to V.34.
  if (bps == 0) return "NONE";
  if (bps == 300) return "V.21";
  if (bps == 1200) return "V.22";
  if (bps == 2400) return "V.22bis";
  if (bps == 4800 || bps == 9600) return "V.32";
  if (bps == 7200 || bps == 12000 || bps == 14400) return "V.32bis";
  // Any rate not matched exactly above ends here, so a new lower rate needs a line of its own.
  return "V.34";
}

// The reason in words: USR-like ("Loss of carrier"), or in capitals.
std::string ReasonWords(Termination t, bool capitals) {
  // Stays in place for kNone and for a value outside the enum.
  const char* words = "None";
  switch (t) {
    case Termination::kNone: break;
    case Termination::kInProgress: words = "Call in progress"; break;
    case Termination::kLocalRequest: words = "Local request"; break;
    case Termination::kDtrDropped: words = "DTR dropped"; break;
    case Termination::kRemoteRequest: words = "Remote request"; break;
    case Termination::kCarrierLost: words = "Loss of carrier"; break;
  }
  std::string text = words;
  if (capitals) {
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string UsrLinkDiagnostics(const CallStats& s) {
  // The longest labels, such as "Retrains Requested", fill all 18 columns, so the gap before a
  // number comes from the padding of its 8-wide field.
  const char* pair = "%-18s%8lld     %-18s%8lld";
  // int64_t may be long or long long depending on the platform; the cast makes it match %lld, and
  // widens the int counters as well. The constant zeros are written 0LL for the same reason.
  auto ll = [](int64_t v) { return static_cast<long long>(v); };
  return Join({
      Format(pair, "Chars sent", ll(s.chars_sent), "Chars Received", ll(s.chars_received)),
      Format("%-18s%8lld", "Chars lost", 0LL),
      Format(pair, "Octets sent", ll(s.octets_sent), "Octets Received", ll(s.octets_received)),
      Format(pair, "Blocks sent", ll(s.blocks_sent), "Blocks Received", ll(s.blocks_received)),
      Format("%-18s%8lld", "Blocks resent", ll(s.blocks_resent)),
      "",
      Format(pair, "Retrains Requested", ll(s.retrains_requested), "Retrains Granted",
             ll(s.retrains_granted)),
      Format(pair, "Line Reversals", 0LL, "Blers", 0LL),
      Format(pair, "Link Timeouts", 0LL, "Link Naks", 0LL),
      "",
      Format("%-20s%s", "Data Compression", s.connected ? "V42BIS 2048/32" : "NONE"),
      Format("%-20s%s", "Equalization", "Long"),
      Format("%-20s%s", "Fallback", "Enabled"),
      Format("%-20s%s", "Protocol", s.connected ? "LAPM" : "NONE"),
      Format("%-20s%d/%d", "Speed", s.final_rate, s.final_rate),
      Format("%-20s%s", "Online", Clock(s.online_s).c_str()),
      "Disconnect Reason is " + ReasonWords(s.termination, false),
  });
}

// Each rate appears twice because CallStats keeps one for both directions. Last Connection is
// derived from the initial rate, so a call that starts at 14400 and falls to 9600 still shows
// V.32bis.
std::string UsrExtended(const CallStats& s) {
  const char* row = "%-36s%s";
  // The temporary string lives until the end of the whole return statement, so its c_str() stays
  // valid while Format reads it.
  auto n = [](int64_t v) { return std::to_string(v); };
  return Join({
      Format(row, "Description", "Status"),
      Format(row, "---------------", "------"),
      Format(row, "Last Connection", Modulation(s.initial_rate)),
      Format(row, "Initial Transmit Carrier Rate", n(s.initial_rate).c_str()),
      Format(row, "Initial Receive Carrier Rate", n(s.initial_rate).c_str()),
      Format(row, "Final Transmit Carrier Rate", n(s.final_rate).c_str()),
      Format(row, "Final Receive Carrier Rate", n(s.final_rate).c_str()),
      Format(row, "Protocol Negotiation Result", s.connected ? "LAPM" : "NONE"),
      Format(row, "Data Compression Result", s.connected ? "V42BIS" : "NONE"),
      Format(row, "Signal to Noise Ratio (dB)", Tenths(s.snr_tenths_db).c_str()),
      Format(row, "Round Trip Delay (msec)", n(s.round_trip_ms).c_str()),
      Format(row, "Retrains Requested", n(s.retrains_requested).c_str()),
      Format(row, "Retrains Granted", n(s.retrains_granted).c_str()),
      Format(row, "Blocks Resent", n(s.blocks_resent).c_str()),
      Format(row, "Termination Reason", ReasonWords(s.termination, false).c_str()),
  });
}

// Conexant-like diagnostics: tagged values, both in hexadecimal.
std::string ConexantDiagnostics(const CallStats& s) {
  // These numbers do not follow the order of Termination: kInProgress is second in the enum but 5
  // here. Casting the enum would therefore change the reply.
  int cause = 0;
  switch (s.termination) {
    case Termination::kNone: cause = 0; break;
    case Termination::kLocalRequest: cause = 1; break;
    case Termination::kDtrDropped: cause = 2; break;
    case Termination::kRemoteRequest: cause = 3; break;
    case Termination::kCarrierLost: cause = 4; break;
    case Termination::kInProgress: cause = 5; break;
  }
  const int on = s.connected ? 1 : 0;
  // Values are printed without padding or prefix: 14400 becomes 3840, 9600 becomes 2580 and an SNR
  // of 325 tenths becomes 145. Only online_s is 64 bits wide and needs %llX with its cast.
  return Join({
      Format("DIAG <2A4D3263 0=10 1=%X>", on),
      Format("DIAG <2A4D3263 12=%X 17=%X>", s.snr_tenths_db, s.round_trip_ms),
      Format("DIAG <2A4D3263 20=%X 21=%X 34=%X 35=%X>", s.initial_rate, s.initial_rate,
             s.final_rate, s.final_rate),
      Format("DIAG <2A4D3263 32=%X 33=%X 58=%X>", s.retrains_requested, s.retrains_granted,
             s.blocks_resent),
      Format("DIAG <2A4D3263 50=%X 51=%X 60=%X 61=%llX>", on * 2, on, cause,
             static_cast<long long>(s.online_s)),
  });
}

// Multi-Tech-like: labels with dotted leaders to column 29.
std::string MultitechDiagnostics(const CallStats& s) {
  // The label is taken by value because it is padded in place. "TERMINATION REASON" has 18
  // characters and gets 10 dots; a label of 28 or more would get none, only the space before its
  // value.
  auto row = [](std::string label, const std::string& value) {
    while (label.size() < 28) label += '.';
    return label + ' ' + value;
  };
  auto bps = [](int rate) { return std::to_string(rate) + " BPS"; };
  const std::string protocol = s.connected ? "LAPM" : "NONE";
  // The HIGHEST rows show the initial rate, which holds as long as no retrain raises the rate
  // above it.
  return Join({
      row("TERMINATION REASON", ReasonWords(s.termination, true)),
      row("LAST TX rate", bps(s.final_rate)),
      row("HIGHEST TX rate", bps(s.initial_rate)),
      row("LAST RX rate", bps(s.final_rate)),
      row("HIGHEST RX rate", bps(s.initial_rate)),
      row("PROTOCOL", protocol),
      row("COMPRESSION", s.connected ? "V42BIS" : "NONE"),
      row("SNR", Tenths(s.snr_tenths_db) + " dB"),
      row("ROUND TRIP DELAY", std::to_string(s.round_trip_ms) + " ms"),
      row("RETRAINS REQUESTED", std::to_string(s.retrains_requested)),
      row("RETRAINS GRANTED", std::to_string(s.retrains_granted)),
      row("BLOCKS RESENT", std::to_string(s.blocks_resent)),
  });
}

}  // namespace

// The log uses these names both in StatsJson and for the "ended" field of a call, so changing one
// changes what log readers see. The return after the switch covers values outside the enum.
const char* TerminationName(Termination t) {
  switch (t) {
    case Termination::kNone: return "none";
    case Termination::kInProgress: return "in_progress";
    case Termination::kLocalRequest: return "local_request";
    case Termination::kDtrDropped: return "dtr_dropped";
    case Termination::kRemoteRequest: return "remote_request";
    case Termination::kCarrierLost: return "carrier_lost";
  }
  return "none";
}

// The match is exact, without the AT prefix. Cleared stats still produce a full report, while
// nullopt lets Link::Command fall back to the plain OK.
std::optional<std::string> StatsReply(const std::string& command, const CallStats& stats) {
  if (command == "I6") return UsrLinkDiagnostics(stats);
  if (command == "I11") return UsrExtended(stats);
  if (command == "#UD") return ConexantDiagnostics(stats);
  if (command == "&V1") return MultitechDiagnostics(stats);
  return std::nullopt;
}

// The connected flag is not written; a side with cleared counters shows up as rate 0 and
// termination "none".
json::Value StatsJson(const CallStats& s) {
  json::Value v = json::Value::Object();
  v.Set("initial_rate", s.initial_rate);
  v.Set("final_rate", s.final_rate);
  v.Set("retrains_requested", s.retrains_requested);
  v.Set("retrains_granted", s.retrains_granted);
  // Dividing by 10.0 keeps the tenth, 325 giving 32.5; integer division would drop it.
  v.Set("snr_db", s.snr_tenths_db / 10.0);
  v.Set("round_trip_ms", s.round_trip_ms);
  v.Set("blocks_resent", s.blocks_resent);
  v.Set("chars_sent", s.chars_sent);
  v.Set("chars_received", s.chars_received);
  v.Set("octets_sent", s.octets_sent);
  v.Set("octets_received", s.octets_received);
  v.Set("blocks_sent", s.blocks_sent);
  v.Set("blocks_received", s.blocks_received);
  v.Set("online_s", s.online_s);
  v.Set("termination", TerminationName(s.termination));
  return v;
}

}  // namespace sim
