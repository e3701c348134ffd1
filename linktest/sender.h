// The near end's part: hello, the two transfers with the line kept full,
// the turnaround test, goodbye; it stamps every event for the table.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_buffer.h"
#include "frames.h"
#include "results_table.h"
#include "role.h"

namespace linktest {

struct SenderSettings {
  int count = 32;                 // records per transfer
  uint32_t seed = 1;
  // Records sent ahead of their replies: enough to keep a line full, and
  // less than the 4 KB a UART driver buffers, so that the driver always
  // has room for the next frame.
  int window = 3;
  int64_t reply_timeout_ms = 30000;
  int64_t hello_interval_ms = 1000;
  int probes = 100;
  int64_t probe_timeout_ms = 3000;
  // After a failed turnaround test: the wait before the goodbye, so that
  // the far end has left its echo.
  int64_t probe_quiet_ms = 3000;
  int64_t bye_wait_ms = 5000;
  int64_t stamp_origin_ms = 0;    // the clock reading whose stamp is 1
  int dte_bps = 0;                // the port's speed, 0 when unknown
};

// `settings` with the waits that follow the time-out (`--timeout`, ms):
// the reply time-out itself, a probe's wait (a tenth of it, at least 3 s)
// and the quiet after a failed probe (the same).
SenderSettings WithTimeout(SenderSettings settings, int64_t timeout_ms);

// A tick of the PC clock whose stamps the viewer was made for (18.2 Hz):
// replies closer together than this were bunched by the link.
inline constexpr double kTickMs = 1000.0 / 18.2065;

enum class Phase { kHello, kCompressible, kIncompressible, kTurnaround, kBye, kDone };

// What the progress line shows.
struct Progress {
  Phase phase = Phase::kHello;
  int done = 0;            // records replied to, or probes returned
  int total = 0;
  double rate = 0;         // bytes per second over the last few records
  int64_t elapsed_ms = 0;  // since the phase began
  int64_t left_ms = -1;    // estimate for the phase, -1 when unknown
};

// A transfer's own figures, measured from the unrounded stamps.
struct TransferFigures {
  int records = 0;
  int64_t span_ms = 0;  // begin stamp to the last reply
  double rate() const {
    return span_ms > 0 ? records * 1024.0 * 1000.0 / static_cast<double>(span_ms) : 0;
  }
};

class Sender : public Role {
 public:
  // `note` receives one line per event.
  Sender(const SenderSettings& settings, std::function<void(std::string)> note);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override;
  void Sent(size_t count, int64_t now) override;
  int64_t WakeAt() const override;
  void Wake(int64_t now) override;
  bool Finished() const override { return phase_ == Phase::kDone; }

  // After Finished(): empty when every record came back intact (the
  // turnaround test may still have failed), else why the run failed.
  const std::string& failure() const { return failure_; }
  bool turnaround_failed() const { return turnaround_failed_; }
  const StampLog& stamps() const { return stamps_; }
  const TransferFigures& compressible() const { return figures_[0]; }
  const TransferFigures& incompressible() const { return figures_[1]; }
  // Mean round trip of the turnaround test, ms (0 when it failed).
  double turnaround_ms() const;
  Progress progress(int64_t now) const;

  // Ends the run early (a stop signal): the frame in the middle of being
  // sent is finished, then the goodbye says the run failed; `why` becomes
  // the failure.
  void Stop(const std::string& why, int64_t now);
  // One line of what was measured before now: records and whole-transfer
  // rate of each transfer begun, probes returned.
  std::string MeasuredSoFar() const;

 private:
  void Queue(std::string frame);
  void Starting(const std::string& frame, int64_t now);
  void Handed(const std::string& frame, int64_t now);
  void HandleHello(const Hello& hello, int64_t now);
  void ProtocolError(const std::string& what, int64_t now);
  void NoteBunching(const std::vector<int64_t>& replies, double rate);
  int32_t Stamp(int64_t now) const;
  void SendHello(int64_t now);
  void StartTransfer(Phase phase, int64_t now);
  void FillWindow();
  void HandleFrames(int64_t now);
  void HandleReply(std::string_view frame, int64_t now);
  void EndTransfer(int64_t now);
  void StartTurnaround(int64_t now);
  void HandleProbeEcho(std::string_view bytes, int64_t now);
  void FailTurnaround(const std::string& why, int64_t now);
  void StartBye(int64_t now);
  void Fail(const std::string& why, int64_t now);
  std::string RecordName(int number) const;
  Transfer CurrentTransfer() const;
  int index() const { return phase_ == Phase::kIncompressible ? 1 : 0; }

  SenderSettings settings_;
  std::function<void(std::string)> note_;
  Phase phase_ = Phase::kHello;
  FrameBuffer in_;
  std::deque<std::string> out_;   // frames to send; the first may be partly sent
  size_t out_offset_ = 0;         // bytes of out_.front() already sent
  int64_t deadline_ = kNever;     // the current wait's time-out
  int64_t next_hello_ = 0;
  int64_t phase_start_ = 0;
  int queued_ = 0;                // records queued in this transfer
  int sent_ = 0;                  // records of it handed to the port whole
  int replied_ = 0;               // records replied to
  std::vector<int64_t> reply_times_;  // this transfer's reply times
  int hellos_sent_ = 0;           // hellos handed to the port
  std::string mismatch_;          // an answer with other settings, told at the end
  bool turn_sent_ = false;        // TURN handed to the port
  bool bye_sent_ = false;         // BYE handed to the port
  bool begun_[3] = {};            // BSI, BSC, BJI stamped
  int probe_ = 0;                 // probes returned
  bool probing_ = false;          // a probe has left and is not back
  bool turned_ = false;           // the far end is echoing
  int64_t turn_start_ = 0, turn_end_ = 0;
  bool turnaround_failed_ = false;
  bool failing_ = false;
  int64_t junk_since_ = -1;
  std::string junk_;
  std::string failure_;
  StampLog stamps_;
  TransferFigures figures_[2];
};

// The probe byte of round `i` (0 = first): the letters A to Z in turn.
inline char ProbeByte(int i) { return static_cast<char>('A' + i % 26); }

}  // namespace linktest
