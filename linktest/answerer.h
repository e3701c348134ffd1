// The far end's part: waits for the sender's hello, replies to each whole
// record with what it received, echoes the turnaround probes and confirms
// the goodbye.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame_buffer.h"
#include "frames.h"
#include "role.h"

namespace linktest {

struct AnswererSettings {
  int64_t idle_timeout_ms = 30000;  // nothing from the sender for this long
  int64_t short_gap_ms = 5000;      // a record that stops coming in mid-frame
  int64_t echo_idle_ms = 3000;      // the echo ends after this long without a probe
};

// The settings whose waits follow the time-out (`--timeout`, ms): the
// silence itself, a short record after a sixth of it (at least 5 s), the
// echo's end after a tenth (at least 3 s, as long as the sender waits for
// a probe), so that a modem that holds data while it recovers is waited
// for as long as the user asked.
AnswererSettings AnswererTimes(int64_t timeout_ms);

class Answerer : public Role {
 public:
  Answerer(const AnswererSettings& settings, std::function<void(std::string)> note);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t now) override;
  int64_t WakeAt() const override;
  void Wake(int64_t now) override;
  bool Finished() const override { return finished_ && out_.empty(); }

  // After Finished(): empty when the sender ended the run as complete,
  // else why the session failed.
  const std::string& failure() const { return failure_; }

  // The settings of the latest hello the session took; nullopt before one.
  struct HelloSettings {
    int records;  // per transfer
    uint32_t seed;
  };
  std::optional<HelloSettings> hello() const {
    if (!greeted_) return std::nullopt;
    return HelloSettings{count_, seed_};
  }

 private:
  enum class State { kHello, kRecords, kTurn, kEcho, kLost };
  void Work(int64_t now);
  bool TakeHello(const Hello& hello);
  bool TakeBye(int64_t now);
  void TakeRecord(int64_t now);
  void ReplyShort(int64_t now);
  Transfer ExpectedTransfer() const;
  int ExpectedNumber() const;
  void Finish(const std::string& failure);

  AnswererSettings settings_;
  std::function<void(std::string)> note_;
  State state_ = State::kHello;
  FrameBuffer in_;
  std::string out_;
  int count_ = 0;        // records per transfer, from the latest hello
  uint32_t seed_ = 0;
  bool greeted_ = false;  // a hello was taken
  int records_ = 0;      // records taken so far, both transfers
  int echoes_ = 0, probes_ = 0;
  int64_t last_heard_ = -1;
  bool finished_ = false;
  std::string failure_;
};

}  // namespace linktest
