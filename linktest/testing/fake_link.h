// A virtual clock and a port whose far end is another role across a
// simulated line (rate, delay, damage), all in process: Wait() moves the
// virtual clock on to the next thing that happens.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "role.h"
#include "services.h"

namespace linktest::testing {

class VirtualClock : public Clock {
 public:
  int64_t NowMs() override { return now_; }
  void Set(int64_t now) { now_ = now; }

 private:
  int64_t now_ = 1000;
};

// One direction of the line.
struct LineModel {
  double bytes_per_ms = 1.0;  // 1.0 = 8000 bits per second
  int64_t delay_ms = 5;
  // Changes what goes through: called with each chunk and the count of
  // bytes sent this way before it.
  std::function<void(std::string& chunk, int64_t before)> damage;
  // The line holds its bytes for `stall_ms` from byte `stall_at` on (a
  // modem retransmitting): what follows keeps its order.
  int64_t stall_at = -1;
  int64_t stall_ms = 0;
};

// A far end that says what it is told at the times it is told, whatever
// comes: the hostile or scripted end of a test.
class ScriptedFar : public Role {
 public:
  // `bytes` to be handed to the line at `at`.
  void Say(int64_t at, std::string bytes) { script_.push_back({at, std::move(bytes)}); }
  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override;
  void Sent(size_t count, int64_t now) override;
  int64_t WakeAt() const override;
  void Wake(int64_t now) override { now_ = now; }
  bool Finished() const override { return false; }
  // Everything that came from the near end, and when the last of it came.
  const std::string& heard() const { return heard_; }

 private:
  struct Line {
    int64_t at;
    std::string bytes;
  };
  std::deque<Line> script_;
  std::string heard_;
  int64_t now_ = 0;
};

class FakeLinkPort : public Port {
 public:
  // `far` may be null: a far end that never answers.
  FakeLinkPort(VirtualClock& clock, Role* far, LineModel out, LineModel in);

  PortReady Wait(bool for_write, int timeout_ms) override;
  base::Status Read(char* buffer, size_t capacity, size_t* count) override;
  base::Status Write(std::string_view bytes, size_t* count) override;
  // What Write took is on the line already: there is no driver to wait for.
  base::Status Drain(int) override { return base::Status::Ok(); }
  // The carrier line: unknown (-1) unless `carrier_up_until` is set, then
  // on until that time and off after it.
  int Carrier() override {
    if (carrier_up_until < 0) return -1;
    return clock_.NowMs() < carrier_up_until ? 1 : 0;
  }
  int64_t carrier_up_until = -1;

  // The device goes away at `at` (reads then fail).
  void VanishAt(int64_t at) { vanish_at_ = at; }
  // The far end stops hearing and answering at `at`.
  void SilenceFarAt(int64_t at) { silent_at_ = at; }
  // Bytes the far end will say, as if it had sent them at `at`.
  void Inject(int64_t at, std::string bytes) { in_flight_.push_back({at, std::move(bytes)}); }
  // Lets the line and the far end go on for `ms` after the near end has
  // stopped (what it wrote is still on its way).
  void RunFor(int64_t ms);
  // Everything written to the port so far.
  const std::string& written() const { return written_; }
  // How many bytes written were not yet delivered, at most, over the run.
  size_t most_in_flight() const { return most_in_flight_; }
  size_t room = 4096;  // bytes the port takes before a write is refused

 private:
  struct Chunk {
    int64_t at;
    std::string bytes;
  };
  void Advance(int64_t to);
  // Puts `chunk` (the next `count` bytes one way) on the line.
  static void Enqueue(LineModel& line, double& free, int64_t& count,
                      std::deque<Chunk>& flight, std::string chunk, int64_t now);
  void RunFar();
  int64_t NextEvent() const;
  size_t OutQueued() const;

  VirtualClock& clock_;
  Role* far_;
  LineModel out_, in_;
  double out_free_ = 0, in_free_ = 0;  // the line is busy until then
  int64_t out_count_ = 0, in_count_ = 0;
  std::deque<Chunk> out_flight_, in_flight_;
  std::string inbox_;
  std::string written_;
  size_t most_in_flight_ = 0;
  int64_t vanish_at_ = -1, silent_at_ = -1;
};

// Runs `role` on `port` until it finishes or the virtual clock reaches
// `limit_ms`; returns false on the limit.
bool RunToEnd(Role& role, Port& port, VirtualClock& clock, int64_t limit_ms = 10'000'000);

}  // namespace linktest::testing
