// link_sim's call: two pseudo-terminals joined by a simulated modem pair.
// Each direction takes bytes from its side no faster than that side's DTE
// speed and only while the modem's buffer has room, compresses them
// (sim/lzw/lzw_model.h) and carries them at the line rate, arriving a delay
// later.  With AT commands each side has a modem's command mode
// (sim/modem/modem_model.h); each dial is a new call whose behaviour is drawn
// from the seed (sim/link/call_plan.h), and each side keeps its statistics of
// the last call (sim/link/call_stats.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/link/call_plan.h"
#include "sim/link/call_stats.h"
#include "sim/lzw/lzw_model.h"
#include "sim/modem/modem_model.h"
#include "sim/line/pty_line.h"

namespace sim {

struct LinkSettings {
  int bps = 2400;
  int64_t delay_us = 0;
  size_t buffer = 1024;
  bool at = false;
  bool auto_answer = false;
  int64_t guard_us = 1000000;
  long drop_every = 0, change_every = 0;
  bool stats = false;
  // The calls (with at).
  uint64_t seed = 1;
  CallProfile profile;                                       // every number's
  std::vector<std::pair<std::string, CallProfile>> numbers;  // these numbers'
  std::string protocol;        // words after the rate in CONNECT ("/ARQ/V42BIS")
  int retrain_pause_ms = 1000;  // the line carries nothing while it retrains
  std::string log_path;         // one JSON line a call; "" for none
};

class Link {
 public:
  explicit Link(const LinkSettings& s);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Makes both sides' pseudo-terminals and opens the log; "" or what
  // failed.
  std::string Open();
  const std::string& path(int i) const { return side_[i].line.path; }
  // Carries bytes until a stop signal.
  void Run();

 private:
  struct Chunk {
    int64_t deliver_at;
    std::string bytes;
  };
  struct Direction {
    int from = 0, to = 1;
    std::string pending;         // in the sending modem's buffer
    int64_t pending_since = 0;
    int64_t busy_until = 0;      // the line is sending until then
    std::deque<Chunk> flight;    // sent, arriving later
    LzwModel lzw;
    long counted = 0;            // bytes counted for damage
    int64_t burst_first = -1, burst_last = -1;  // --stats
    long burst_bytes = 0, burst_chunks = 0;
  };
  // Each side's commands, passed on to the link.
  struct SideCommands : ModemCommands {
    Link* link = nullptr;
    int side = 0;
    std::optional<std::string> Command(const std::string& command, uint32_t now) override;
  };
  struct Side {
    explicit Side(const ModemBehaviour& b) : modem(b) {}
    PtyLine line;
    std::string to_user;        // bytes waiting to be written to the master
    ModemModel modem;           // command mode, echo, the escape
    SideCommands commands;
    bool ringing = false, dialling = false;
    int64_t next_ring = -1;
    double tokens = 0;          // DTE speed: bytes that may be taken now
    int64_t tokens_at = 0;
    bool dtr_low = false;       // output speed 0 seen
    CallStats stats;            // of the last call, until cleared
  };
  // The call being made or carried (from ATD to its end).
  struct Call {
    CallPlan plan;
    int caller = 0;
    std::string number;
    int64_t dialled_at = 0;
    int64_t fail_at = -1;           // a drawn BUSY, NO ANSWER, NO CARRIER then
    int64_t connected_at = -1;
    std::string connect_text;
    size_t next_retrain = 0;        // plan.retrains done before it
    std::vector<Retrain> retrains;  // done
    int rate = 0;                   // the line rate now
    bool carrier_lost = false;
  };

  static ModemBehaviour Behaviour(const LinkSettings& s);
  uint32_t Ms(int64_t now_us) const { return static_cast<uint32_t>((now_us - start_us_) / 1000); }
  int Rate() const { return call_ ? call_->rate : s_.bps; }
  const CallProfile& ProfileOf(const std::string& number) const;

  size_t Room(int i, int64_t now);
  void Say(int i, const std::string& text);
  void Flush(int i);
  void Heard(int i, const std::string& bytes, int64_t now);
  std::optional<std::string> Command(int i, const std::string& command, int64_t now);
  std::string Dial(int i, const std::string& command, int64_t now);
  void Answer(int64_t now);
  void Connect(int64_t now);
  void HangUp(int i, Termination why);
  void LoseCarrier(int64_t now);
  void TickCall(int64_t now);
  void WatchDtr(int i);
  void EndCall(const char* outcome, int64_t now);
  std::string CallJson(const Call& c, const char* outcome, int64_t now) const;
  void UpdateOnline(int64_t now);
  void Tick(int64_t now);
  void Carry(Direction& d, int64_t now);
  size_t Compressed(Direction& d, const std::string& chunk);
  void Damage(Direction& d, std::string& chunk);
  void Count(Direction& d, int64_t start, long bytes);
  void EndBurst(Direction& d);
  int64_t NextEvent(int64_t now);

  LinkSettings s_;
  int64_t start_us_;
  Side side_[2];
  Direction dir_[2];
  bool connected_ = false;
  int64_t connect_at_ = -1;
  int64_t dial_deadline_ = -1;
  int calls_ = 0;
  std::optional<Call> call_;
  std::FILE* log_ = nullptr;
};

}  // namespace sim
