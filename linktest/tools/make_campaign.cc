// make_campaign: writes a made-up campaign folder (campaign.jsonl and one
// table per measured call) for the report's tests and benchmarks.
//
//   make_campaign DIR [--arms N] [--calls N] [--records N] [--seed S]
//                     [--unmeasured ARM_INDEX] [--fast]
//
// N arms (default 2) of N calls each (default 10), drawn from the seed:
// outcomes (mostly measured), handshake times, CONNECT rates, per-record
// times with a drift over the day on the second arm, USR-shaped
// statistics.  --unmeasured K makes arm K (from 0) never measure a call
// (busy, no answer, lost carrier); --fast makes every record take 0 to
// 3 ms, faster than the viewer's 54 ms grid can time.  The log's rates
// and turnaround are those of the tables' stamps.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "campaign_log.h"
#include "campaign_plan.h"
#include "results_table.h"
#include "stamps/record_times.h"

namespace {

using namespace linktest;

// xorshift64*: the same calls from the same seed on every machine.
struct Random {
  uint64_t s;
  double Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return static_cast<double>((s * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
  }
  double Between(double lo, double hi) { return lo + (hi - lo) * Next(); }
};

std::string Utc(int64_t ms) {
  const int64_t day_ms = 86400000;
  int64_t days = ms / day_ms, rest = ms % day_ms;
  // 1970-01-01 + days (civil from days).
  days += 719468;
  const int64_t era = days / 146097, doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(y),
                static_cast<int>(m), static_cast<int>(d), static_cast<int>(rest / 3600000),
                static_cast<int>(rest / 60000 % 60), static_cast<int>(rest / 1000 % 60),
                static_cast<int>(rest % 1000));
  return text;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

const char* const kArmNames[] = {"g711", "g729", "v34", "v90", "jitter40", "jitter80",
                                 "codec-a", "codec-b"};

constexpr int64_t kStart = 1798185600000LL;  // 2026-12-25 08:00 UTC

struct Settings {
  std::string dir;
  int arms = 2, calls = 10, records = 8, unmeasured = -1;
  bool fast = false;
  uint64_t seed = 1;
};

// The command line into `s`; false after saying what is wrong.
bool ParseArguments(int argc, char** argv, Settings* s) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs("usage: make_campaign DIR [--arms N] [--calls N] [--records N] [--seed S] "
               "[--unmeasured K] [--fast]\n", stderr);
    return false;
  }
  s->dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() { return i + 1 < argc ? std::atoll(argv[++i]) : 0LL; };
    if (a == "--arms") s->arms = static_cast<int>(value());
    else if (a == "--calls") s->calls = static_cast<int>(value());
    else if (a == "--records") s->records = static_cast<int>(value());
    else if (a == "--seed") s->seed = static_cast<uint64_t>(value());
    else if (a == "--unmeasured") s->unmeasured = static_cast<int>(value());
    else if (a == "--fast") s->fast = true;
    else {
      std::fprintf(stderr, "make_campaign: unknown option %s\n", a.c_str());
      return false;
    }
  }
  if (s->arms < 1 || s->calls < 1 || s->records < 1 || s->records > kMaxRecordsPerTransfer) {
    std::fputs("make_campaign: --arms, --calls and --records want numbers above 0\n", stderr);
    return false;
  }
  return true;
}

CampaignDescription Describe(const Settings& s) {
  CampaignDescription d;
  d.linktest = "1.0.0";
  d.started = Utc(kStart);
  d.port = "/dev/ttyUSB0";
  d.speed = 115200;
  for (int k = 0; k < s.arms; ++k) {
    std::string name = kArmNames[k % 8];
    if (k >= 8) name += "-" + std::to_string(k / 8 + 1);
    d.arms.push_back({name, "555" + std::to_string(1000 + k),
                      k == 0 ? std::optional<std::string>("ATS7=60") : std::nullopt});
  }
  d.calls = s.calls;
  d.records = s.records;
  d.seed = static_cast<uint32_t>(s.seed);
  d.stats = {"ATI6"};
  return d;
}

// The outcome of a call of `arm` (an arm that never measures has only
// failures).
Outcome DrawOutcome(Random& rnd, bool never) {
  const double r = rnd.Next();
  if (never) return r < 0.4 ? Outcome::kBusy : r < 0.7 ? Outcome::kNoAnswer : Outcome::kCarrierLost;
  return r < 0.82 ? Outcome::kMeasured
         : r < 0.88 ? Outcome::kBusy
         : r < 0.92 ? Outcome::kCarrierLost
         : r < 0.95 ? Outcome::kNoCarrier
         : r < 0.98 ? Outcome::kRunFailed : Outcome::kConnectTimeout;
}

// A connected call's handshake, CONNECT line and ATI6 figures.
void DrawConnection(Random& rnd, int arm, CallRecord* c) {
  static const int rates[] = {24000, 26400, 28800, 31200, 33600};
  c->handshake_ms = static_cast<int64_t>(rnd.Between(8000, 14000) + 1500 * arm);
  c->connect_rate = rates[static_cast<int>(rnd.Next() * 5) % 5];
  c->connect = "CONNECT " + std::to_string(*c->connect_rate) + "/ARQ/V42BIS";
  c->protocol = {"ARQ", "V42BIS"};
  StatsReply s;
  s.command = "ATI6";
  s.shape = "usr";
  s.parsed.tx_rate = *c->connect_rate - (rnd.Next() < 0.3 ? 2400 : 0);
  s.parsed.rx_rate = *c->connect_rate;
  s.parsed.retrains_requested = static_cast<int64_t>(rnd.Next() * 3);
  s.parsed.retrains_granted = *s.parsed.retrains_requested;
  s.parsed.snr_db = std::round(rnd.Between(30, 40) * 10) / 10 - 2.0 * arm;
  s.parsed.termination = "LOCAL REQUEST";
  s.reply = "Retrains Granted " + std::to_string(*s.parsed.retrains_granted);
  c->stats.push_back(s);
}

// The stamps of a measured call at `line` bytes/s; returns the last stamp.
int32_t DrawStamps(Random& rnd, const Settings& s, double line, StampLog* stamps) {
  int32_t t = static_cast<int32_t>(rnd.Between(3000, 4000));
  for (int transfer = 0; transfer < 2; ++transfer) {
    const double rate = transfer == 0 ? line * rnd.Between(3.2, 3.8) : line * 0.97;
    stamps->Add(transfer == 0 ? "BSI" : "BSC", t);
    for (int i = 0; i < s.records; ++i) {
      const double ms = s.fast ? rnd.Between(0, 3)
                               : 1024000.0 / rate * rnd.Between(0.9, 1.1) + (i == 0 ? 120 : 0);
      t += static_cast<int32_t>(ms);
      stamps->Add(transfer == 0 ? "CSI" : "CSC", t);
    }
    stamps->Add(transfer == 0 ? "ESI" : "ESC", t);
  }
  stamps->Add("BJI", t);
  t += static_cast<int32_t>(rnd.Between(150, 260) * 100);
  stamps->Add("EJI", t);
  return t;
}

// A measured call's table, written to the folder, and its figures in `c`;
// returns the call's length in ms, or -1 after saying the table could not
// be written.
int64_t WriteMeasuredCall(Random& rnd, const Settings& s, const CampaignDescription& d,
                          int arm, int64_t now, CallRecord* c) {
  // Line rate in bytes/s, drifting down over the day on the second arm.
  const double day = static_cast<double>(now - kStart) / 86400000.0;
  const double line = *c->connect_rate / 10.0 * (1.0 - (arm == 1 ? 0.3 * day * 4 : 0));
  StampLog stamps;
  const int32_t t = DrawStamps(rnd, s, line, &stamps);
  const std::string name = CallTableName(c->arm, c->call);
  c->table = name;
  const HeaderLines lines = {TitleLine("", c->started.substr(0, 16)),
                             LinkLine(*c->connect, d.speed, true), DataLine(s.records, d.seed)};
  if (!WriteFile(s.dir + "/" + name, BuildTable(lines, stamps.records()))) {
    std::fprintf(stderr, "make_campaign: cannot write %s/%s\n", s.dir.c_str(), name.c_str());
    return -1;
  }
  const stamps::RecordTimes times = stamps::TimesOfRecords(stamps.records());
  c->compressible = TransferRates{times.compressible.rate.value_or(0),
                                  times.compressible.mean_rate.value_or(0), s.records};
  c->incompressible = TransferRates{times.incompressible.rate.value_or(0),
                                    times.incompressible.mean_rate.value_or(0), s.records};
  c->turnaround_ms = times.turnaround_ms;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!ParseArguments(argc, argv, &s)) return 99;
  mkdir(s.dir.c_str(), 0755);
  Random rnd{s.seed * 0x9E3779B97F4A7C15ULL + 1};
  const CampaignDescription d = Describe(s);
  std::string log = DescriptionLine(d) + "\n";
  int64_t now = kStart + 1000;
  for (int round = 1; round <= s.calls; ++round) {
    for (int k = 0; k < s.arms; ++k) {
      const int arm = (k + round) % s.arms;  // a plain interleaving
      CallRecord c;
      c.arm = d.arms[arm].name;
      c.call = round;
      c.round = round;
      c.started = Utc(now);
      c.outcome = DrawOutcome(rnd, arm == s.unmeasured);
      int64_t call_ms = 20000;
      if (IsConnected(c.outcome)) {
        DrawConnection(rnd, arm, &c);
        call_ms += *c.handshake_ms;
      }
      const std::string of = " of " + std::to_string(s.records);
      if (c.outcome == Outcome::kCarrierLost) c.detail = "record 3" + of + " (compressible): the modem says NO CARRIER";
      if (c.outcome == Outcome::kRunFailed) c.detail = "record 5" + of + " (incompressible): the far end received it changed";
      if (c.outcome == Outcome::kMeasured) {
        const int64_t t = WriteMeasuredCall(rnd, s, d, arm, now, &c);
        if (t < 0) return 3;
        call_ms += t;
      }
      c.ended = Utc(now + call_ms);
      now += call_ms + 5000;
      log += CallLine(c) + "\n";
    }
  }
  if (!WriteFile(s.dir + "/" + kCampaignLogName, log)) {
    std::fprintf(stderr, "make_campaign: cannot write %s/%s\n", s.dir.c_str(), kCampaignLogName);
    return 3;
  }
  std::printf("%s: %d calls of %d arms\n", s.dir.c_str(), s.arms * s.calls, s.arms);
  return 0;
}
