/*
 * Turns a campaign's description and its call records into single JSON lines, and reads a whole
 * log text back into the same structs. Writers and readers share the member names and the outcome
 * names, so a change on one side needs the same change on the other. ParseCampaignLog gives the
 * first line to ReadDescription and later ones to ReadCall; both return "" or the reason for
 * refusing the line. Without a usable description the log is an error, while a bad call line costs
 * only that call. Nothing here touches a file.
 */
#include "campaign_log.h"

namespace linktest {
namespace {

using json::Value;

// An unset value is written as null, so the key still appears in the line; the readers below take
// null and a missing key alike.
Value OrNull(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(); }
Value OrNull(const std::optional<double>& v) { return v ? Value(*v) : Value(); }

Value Strings(const std::vector<std::string>& list) {
  Value array = Value::Array();
  for (const std::string& s : list) array.Push(s);
  return array;
}

Value Rates(const std::optional<TransferRates>& rates) {
  if (!rates) return Value();
  Value v = Value::Object();
  v.Set("rate", rates->rate);
  v.Set("mean_rate", rates->mean_rate);
  v.Set("records", rates->records);
  return v;
}

// Readers of one member; a missing or null member leaves the default.
std::string Text(const Value& o, std::string_view key, std::string fallback = "") {
  // A member of the wrong type also gives the fallback: a "speed" of "fast" reads as 19200,
  // without an error.
  const Value* v = o.Find(key);
  return v && v->is_string() ? v->as_string() : fallback;
}
std::optional<std::string> OptionalText(const Value& o, std::string_view key) {
  const Value* v = o.Find(key);
  if (v && v->is_string()) return v->as_string();
  return std::nullopt;
}
std::optional<int64_t> OptionalInteger(const Value& o, std::string_view key) {
  const Value* v = o.Find(key);
  if (v && v->is_number()) return v->as_integer();
  return std::nullopt;
}
std::optional<double> OptionalNumber(const Value& o, std::string_view key) {
  const Value* v = o.Find(key);
  if (v && v->is_number()) return v->as_number();
  return std::nullopt;
}
int64_t Integer(const Value& o, std::string_view key, int64_t fallback) {
  return OptionalInteger(o, key).value_or(fallback);
}
std::vector<std::string> TextList(const Value& o, std::string_view key) {
  std::vector<std::string> list;
  if (const Value* v = o.Find(key); v && v->is_array()) {
    for (const Value& item : v->items()) {
      // Items that are not strings are dropped, so ["ARQ", 5, "V42"] reads as two words.
      if (item.is_string()) list.push_back(item.as_string());
    }
  }
  return list;
}
std::optional<TransferRates> ReadRates(const Value& o, std::string_view key) {
  const Value* v = o.Find(key);
  // No object means the transfer has no figures; an object that lacks a figure still counts as a
  // transfer, with 0 in its place.
  if (!v || !v->is_object()) return std::nullopt;
  TransferRates r;
  r.rate = OptionalNumber(*v, "rate").value_or(0);
  r.mean_rate = OptionalNumber(*v, "mean_rate").value_or(0);
  r.records = static_cast<int>(Integer(*v, "records", 0));
  return r;
}

ModemStats ReadStats(const Value& o) {
  ModemStats s;
  s.tx_rate = OptionalInteger(o, "tx_rate");
  s.rx_rate = OptionalInteger(o, "rx_rate");
  s.retrains_requested = OptionalInteger(o, "retrains_requested");
  s.retrains_granted = OptionalInteger(o, "retrains_granted");
  s.snr_db = OptionalNumber(o, "snr_db");
  s.round_trip_ms = OptionalInteger(o, "round_trip_ms");
  s.blocks_resent = OptionalInteger(o, "blocks_resent");
  s.termination = OptionalText(o, "termination");
  return s;
}

// "" and `out` filled, or why the line is not a description.
std::string ReadDescription(const Value& v, CampaignDescription* out) {
  if (!v.is_object() || Text(v, "type") != "campaign") return "the first line does not describe a campaign";
  // A missing format reads as 0 and is refused like any other number but kCampaignLogFormat. The
  // check comes before the other members so that a log of another format is not read by this one's
  // rules.
  out->format = static_cast<int>(Integer(v, "format", 0));
  if (out->format != kCampaignLogFormat) {
    return "the log's format is " + std::to_string(out->format) + ", this linktest reads " +
           std::to_string(kCampaignLogFormat);
  }
  out->linktest = Text(v, "linktest");
  out->started = Text(v, "started");
  out->port = Text(v, "port");
  out->speed = static_cast<int>(Integer(v, "speed", 19200));
  out->flow = Text(v, "flow", "rtscts");
  const Value* arms = v.Find("arms");
  if (!arms || !arms->is_array() || arms->items().empty()) return "the description names no arm";
  for (const Value& a : arms->items()) {
    ArmDescription arm;
    arm.name = Text(a, "name");
    arm.number = Text(a, "number");
    arm.init = OptionalText(a, "init");
    // Only the name is required, since calls refer to their arm by it; an arm without a number is
    // accepted.
    if (arm.name.empty()) return "an arm of the description has no name";
    out->arms.push_back(arm);
  }
  // Missing calls or records read as 0, not as the struct's 10 and 8. The other fallbacks here
  // repeat the struct's defaults and have to follow them when they change.
  out->calls = static_cast<int>(Integer(v, "calls", 0));
  out->records = static_cast<int>(Integer(v, "records", 0));
  out->order = Text(v, "order", "shuffled");
  out->seed = static_cast<uint32_t>(Integer(v, "seed", 1));
  out->pause_s = static_cast<int>(Integer(v, "pause_s", 5));
  out->init = OptionalText(v, "init");
  out->stats = TextList(v, "stats");
  out->connect_timeout_s = static_cast<int>(Integer(v, "connect_timeout_s", 60));
  out->timeout_s = static_cast<int>(Integer(v, "timeout_s", 30));
  return "";
}

// On a refusal `out` may be half filled, so the caller must keep it only when "" comes back.
std::string ReadCall(const Value& v, CallRecord* out) {
  if (!v.is_object() || Text(v, "type") != "call") return "not a call";
  out->arm = Text(v, "arm");
  out->call = static_cast<int>(Integer(v, "call", 0));
  // Calls count from 1, so the fallback 0 marks a missing number and the line is refused. A
  // missing round is let through as 0.
  if (out->arm.empty() || out->call < 1) return "a call without its arm or number";
  out->round = static_cast<int>(Integer(v, "round", 0));
  out->started = Text(v, "started");
  out->ended = Text(v, "ended");
  const std::optional<Outcome> outcome = OutcomeFromName(Text(v, "outcome"));
  // An unknown name is refused rather than read as kError, which would count as a real outcome of
  // the call. A missing outcome ends here too, as "".
  if (!outcome) return "an unknown outcome \"" + Text(v, "outcome") + "\"";
  out->outcome = *outcome;
  out->detail = OptionalText(v, "detail");
  out->handshake_ms = OptionalInteger(v, "handshake_ms");
  out->connect = OptionalText(v, "connect");
  out->connect_rate = OptionalInteger(v, "connect_rate");
  out->protocol = TextList(v, "protocol");
  out->table = OptionalText(v, "table");
  out->compressible = ReadRates(v, "compressible");
  out->incompressible = ReadRates(v, "incompressible");
  out->turnaround_ms = OptionalNumber(v, "turnaround_ms");
  if (const Value* stats = v.Find("stats"); stats && stats->is_array()) {
    for (const Value& s : stats->items()) {
      StatsReply reply;
      reply.command = Text(s, "command");
      reply.reply = Text(s, "reply");
      reply.shape = Text(s, "shape", "unknown");
      // Without a parsed object the figures stay unset, but the reply text is kept.
      if (const Value* parsed = s.Find("parsed"); parsed && parsed->is_object()) {
        reply.parsed = ReadStats(*parsed);
      }
      out->stats.push_back(reply);
    }
  }
  return "";
}

}  // namespace

// These names are stored in logs: after renaming one, ReadCall refuses the calls already written
// under the old name.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kMeasured: return "measured";
    case Outcome::kRunFailed: return "run_failed";
    case Outcome::kCarrierLost: return "carrier_lost";
    case Outcome::kTurnaroundFailed: return "turnaround_failed";
    case Outcome::kBusy: return "busy";
    case Outcome::kNoAnswer: return "no_answer";
    case Outcome::kNoCarrier: return "no_carrier";
    case Outcome::kNoDialtone: return "no_dialtone";
    case Outcome::kError: return "error";
    case Outcome::kConnectTimeout: return "connect_timeout";
  }
  return "error";
}

std::optional<Outcome> OutcomeFromName(std::string_view name) {
  // The search covers kAllOutcomes only, so a new outcome must be added there as well as to the
  // switch above, or its calls are written but not read back.
  for (Outcome o : kAllOutcomes) {
    if (name == OutcomeName(o)) return o;
  }
  return std::nullopt;
}

bool IsConnected(Outcome outcome) {
  return outcome == Outcome::kMeasured || outcome == Outcome::kRunFailed ||
         outcome == Outcome::kCarrierLost || outcome == Outcome::kTurnaroundFailed;
}

// Unset figures are left out here, not written as null as in CallLine; ReadStats gives the same
// result for both.
json::Value StatsJson(const ModemStats& s) {
  Value v = Value::Object();
  if (s.tx_rate) v.Set("tx_rate", *s.tx_rate);
  if (s.rx_rate) v.Set("rx_rate", *s.rx_rate);
  if (s.retrains_requested) v.Set("retrains_requested", *s.retrains_requested);
  if (s.retrains_granted) v.Set("retrains_granted", *s.retrains_granted);
  if (s.snr_db) v.Set("snr_db", *s.snr_db);
  if (s.round_trip_ms) v.Set("round_trip_ms", *s.round_trip_ms);
  if (s.blocks_resent) v.Set("blocks_resent", *s.blocks_resent);
  if (s.termination) v.Set("termination", *s.termination);
  return v;
}

std::string DescriptionLine(const CampaignDescription& d) {
  Value v = Value::Object();
  v.Set("type", "campaign");
  v.Set("format", d.format);
  v.Set("linktest", d.linktest);
  v.Set("started", d.started);
  v.Set("port", d.port);
  v.Set("speed", d.speed);
  v.Set("flow", d.flow);
  Value arms = Value::Array();
  for (const ArmDescription& a : d.arms) {
    Value arm = Value::Object();
    arm.Set("name", a.name);
    arm.Set("number", a.number);
    // Null and "" stay distinct through the log: null reads back as no init string of the arm's
    // own, "" as an empty one.
    arm.Set("init", Value::OrNull(a.init));
    arms.Push(arm);
  }
  v.Set("arms", arms);
  v.Set("calls", d.calls);
  v.Set("records", d.records);
  v.Set("order", d.order);
  // Widened to 64 bits so that a seed above 2147483647 stays positive in the log; ReadDescription
  // narrows it back to the same value.
  v.Set("seed", static_cast<int64_t>(d.seed));
  v.Set("pause_s", d.pause_s);
  v.Set("init", Value::OrNull(d.init));
  v.Set("stats", Strings(d.stats));
  v.Set("connect_timeout_s", d.connect_timeout_s);
  v.Set("timeout_s", d.timeout_s);
  return json::Write(v);
}

std::string CallLine(const CallRecord& c) {
  Value v = Value::Object();
  v.Set("type", "call");
  v.Set("arm", c.arm);
  v.Set("call", c.call);
  v.Set("round", c.round);
  v.Set("started", c.started);
  v.Set("ended", c.ended);
  v.Set("outcome", OutcomeName(c.outcome));
  v.Set("detail", Value::OrNull(c.detail));
  v.Set("handshake_ms", OrNull(c.handshake_ms));
  v.Set("connect", Value::OrNull(c.connect));
  v.Set("connect_rate", OrNull(c.connect_rate));
  v.Set("protocol", Strings(c.protocol));
  v.Set("table", Value::OrNull(c.table));
  v.Set("compressible", Rates(c.compressible));
  v.Set("incompressible", Rates(c.incompressible));
  v.Set("turnaround_ms", OrNull(c.turnaround_ms));
  Value stats = Value::Array();
  for (const StatsReply& s : c.stats) {
    Value reply = Value::Object();
    reply.Set("command", s.command);
    // The reply can span several lines. JSON escapes line breaks inside strings, which keeps the
    // record on the one line that ParseCampaignLog expects.
    reply.Set("reply", s.reply);
    reply.Set("shape", s.shape);
    reply.Set("parsed", StatsJson(s.parsed));
    stats.Push(reply);
  }
  v.Set("stats", stats);
  return json::Write(v);
}

// For a text of two good lines of 100 and 50 bytes, line ends included, and then a cut-off third,
// the result is the description, one call, torn_tail set and whole_bytes 150.
LogRead ParseCampaignLog(std::string_view text) {
  LogRead result;
  CampaignLog& log = result.log;
  size_t at = 0;
  int number = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const bool whole = end != std::string_view::npos;
    const std::string_view line = text.substr(at, whole ? end - at : std::string_view::npos);
    const size_t next = whole ? end + 1 : text.size();
    // Blank lines count too, so the numbers in the messages match the lines of the file.
    ++number;
    const json::ReadResult read = json::Read(line);
    std::string why = read.error;
    if (why.empty() && number == 1) {
      why = ReadDescription(read.value, &log.description);
      if (!why.empty()) {
        // The JSON was sound but is no usable description, so reading stops here even if the line
        // has no line end.
        result.error = why;
        return result;
      }
    } else if (why.empty()) {
      CallRecord call;
      why = ReadCall(read.value, &call);
      if (why.empty()) log.calls.push_back(std::move(call));
    }
    // Leaving before `at` and whole_bytes move keeps the torn bytes out of whole_bytes, so an
    // append cut to that size drops them.
    if (!why.empty() && !whole) {
      log.torn_tail = true;
      break;
    }
    // Only a complete first line that is not valid JSON gets here; a cut-off one has left the loop
    // above.
    if (!why.empty() && number == 1) {
      result.error = "line 1: " + why;
      return result;
    }
    // A blank line is passed over without being named.
    if (!why.empty() && !line.empty()) log.skipped.push_back("line " + std::to_string(number) + ": " + why);
    at = next;
    // This moves past skipped lines as well, so cutting the file to whole_bytes removes none of
    // them.
    log.whole_bytes = at;
  }
  // A first line cut short leaves no description, so it is reported just like an empty text.
  if (number == 0 || (number == 1 && log.torn_tail)) result.error = "the log is empty";
  return result;
}

}  // namespace linktest
