// The session loop against a port and a role of its own: what the port
// holds when a wake comes due is heard first, and a flood cannot put the
// wake off.
#include "session.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fake_link.h"

namespace linktest {
namespace {

// A port holding `pending`; with `flood`, never empty.
class HeldPort : public Port {
 public:
  PortReady Wait(bool for_write, int) override { return {flood || !pending.empty(), for_write}; }
  base::Status Read(char* buffer, size_t capacity, size_t* count) override {
    const std::string bytes = flood ? std::string(capacity, 'x') : pending.substr(0, capacity);
    pending.erase(0, bytes.size());
    bytes.copy(buffer, bytes.size());
    *count = bytes.size();
    return base::Status::Ok();
  }
  base::Status Write(std::string_view bytes, size_t* count) override {
    *count = bytes.size();
    return base::Status::Ok();
  }
  base::Status Drain(int) override { return base::Status::Ok(); }
  std::string pending;
  bool flood = false;
};

class NoSignals : public StopSignals {
 public:
  int Pending() override { return 0; }
};

// Waits until 100 ms for "reply"; a wake before it is the time-out.
class AwaitsReply : public Role {
 public:
  void Received(std::string_view bytes, int64_t) override { heard += bytes; }
  std::string_view Outgoing() const override { return {}; }
  void Sent(size_t, int64_t) override {}
  int64_t WakeAt() const override { return 100; }
  void Wake(int64_t) override { timed_out = true; }
  bool Finished() const override { return timed_out || heard.find("reply") != std::string::npos; }
  std::string heard;
  bool timed_out = false;
};

// The program was stopped past the wait (the clock is at 500 when the loop
// next looks) while the reply came in time: it is heard, not timed out.
TEST(SessionLoopTest, WhatCameDuringAStopIsHeardBeforeTheTimeOut) {
  testing::VirtualClock clock;
  clock.Set(500);
  HeldPort port;
  port.pending = "reply";
  NoSignals signals;
  AwaitsReply role;
  EXPECT_EQ(RunRole(role, port, clock, signals, {}).kind, SessionEnd::kFinished);
  EXPECT_FALSE(role.timed_out);
  EXPECT_EQ(role.heard, "reply");
}

TEST(SessionLoopTest, AFloodDoesNotPutTheWakeOff) {
  testing::VirtualClock clock;
  clock.Set(500);
  HeldPort port;
  port.flood = true;
  NoSignals signals;
  AwaitsReply role;
  EXPECT_EQ(RunRole(role, port, clock, signals, {}).kind, SessionEnd::kFinished);
  EXPECT_TRUE(role.timed_out);
  EXPECT_EQ(role.heard.size(), 4096u);  // one read, then the wake
}

}  // namespace
}  // namespace linktest
