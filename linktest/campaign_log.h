// The campaign log, DIR/campaign.jsonl: one JSON object a line, the first
// describing the campaign, then one per finished call (docs/json.md).
// The structs here are what the campaign writes and what the summary and
// the report read; the encoding and the reading are pure, the file side
// (an append made durable, a whole read) is at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "status/status.h"

namespace linktest {

inline constexpr int kCampaignLogFormat = 1;
inline constexpr const char* kCampaignLogName = "campaign.jsonl";

struct ArmDescription {
  std::string name;
  std::string number;
  std::optional<std::string> init;  // the arm's own init string
};

struct CampaignDescription {
  int format = kCampaignLogFormat;
  std::string linktest;   // version
  std::string started;    // UTC, "2026-12-25T22:30:00.123Z"
  std::string port;
  int speed = 19200;
  std::string flow = "rtscts";  // or "none"
  std::vector<ArmDescription> arms;
  int calls = 10;         // planned calls per arm
  int records = 8;        // per transfer
  std::string order = "shuffled";  // or "fixed"
  uint32_t seed = 1;
  int pause_s = 5;
  std::optional<std::string> init;  // --init, sent after ATE0Q0V1
  std::vector<std::string> stats;
  int connect_timeout_s = 60;
  int timeout_s = 30;
};

// Every outcome of a call.  The first four are "connected".
enum class Outcome {
  kMeasured,
  kRunFailed,
  kCarrierLost,
  kTurnaroundFailed,
  kBusy,
  kNoAnswer,
  kNoCarrier,
  kNoDialtone,
  kError,
  kConnectTimeout,
};
inline constexpr Outcome kAllOutcomes[] = {
    Outcome::kMeasured, Outcome::kRunFailed,  Outcome::kCarrierLost, Outcome::kTurnaroundFailed,
    Outcome::kBusy,     Outcome::kNoAnswer,   Outcome::kNoCarrier,   Outcome::kNoDialtone,
    Outcome::kError,    Outcome::kConnectTimeout};

// "measured", "run_failed", ... as the log writes them.
const char* OutcomeName(Outcome outcome);
std::optional<Outcome> OutcomeFromName(std::string_view name);
// True for every outcome after CONNECT.
bool IsConnected(Outcome outcome);

// A transfer's figures in bytes per second.
struct TransferRates {
  double rate = 0;       // the whole-transfer rate linktest prints
  double mean_rate = 0;  // the mean of the per-record rates of the table
  int records = 0;
};

// What a statistics reply says; only what it held is set.
struct ModemStats {
  std::optional<int64_t> tx_rate, rx_rate;  // bps, final
  std::optional<int64_t> retrains_requested, retrains_granted;
  std::optional<double> snr_db;
  std::optional<int64_t> round_trip_ms;
  std::optional<int64_t> blocks_resent;
  std::optional<std::string> termination;
};

// The reply shapes known: "usr", "conexant", "multitech", "keyvalue",
// "unknown" (kept whole, nothing parsed).
struct StatsReply {
  std::string command;
  std::string reply;  // the whole reply, lines joined by "\n"
  std::string shape = "unknown";
  ModemStats parsed;
};

struct CallRecord {
  std::string arm;
  int call = 0;   // per arm, from 1
  int round = 0;  // from 1
  std::string started, ended;  // UTC with milliseconds
  Outcome outcome = Outcome::kError;
  std::optional<std::string> detail;   // which record, why
  std::optional<int64_t> handshake_ms; // dial command out -> CONNECT line
  std::optional<std::string> connect;  // the whole CONNECT line
  std::optional<int64_t> connect_rate; // bps
  std::vector<std::string> protocol;   // words after the rate
  std::optional<std::string> table;    // file name in DIR
  std::optional<TransferRates> compressible, incompressible;
  std::optional<double> turnaround_ms;
  std::vector<StatsReply> stats;
};

// The lines, without the line end.
std::string DescriptionLine(const CampaignDescription& description);
std::string CallLine(const CallRecord& call);
json::Value StatsJson(const ModemStats& stats);

struct CampaignLog {
  CampaignDescription description;
  std::vector<CallRecord> calls;  // in the order they were written
  // Bytes of the text up to the end of the last whole line that was read
  // (where an append goes on after a torn last line).
  size_t whole_bytes = 0;
  bool torn_tail = false;  // the last line was cut short (a stop while writing)
  // Lines after the first that could not be read ("line 5: why"), skipped.
  std::vector<std::string> skipped;
};

struct LogRead {
  CampaignLog log;
  std::string error;  // no usable description line: nothing else is read
};

// Reads the whole text of a log.  A last line without its line end that
// does not read is a torn tail, left out; other lines that do not read
// are skipped and named.
LogRead ParseCampaignLog(std::string_view text);

// The file side.  Appends `line` and a line end to `path` (made when
// missing, 0644) and makes it durable (fsync); with `keep_bytes` >= 0 the
// file is first cut to that size (a torn tail dropped).  A failure's
// message is "PATH: reason"; what was written before it stays.
base::Status AppendLogLine(const std::string& path, const std::string& line,
                           int64_t keep_bytes = -1);
// Reads and parses the log at `path`; a file that cannot be read is an
// error naming it.
LogRead ReadCampaignLog(const std::string& path);

}  // namespace linktest
