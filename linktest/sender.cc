#include "sender.h"

#include <algorithm>
#include <cstdio>

#include "checksum/crc32.h"
#include "progress.h"
#include "record_data.h"
#include "text/visible_text.h"

namespace linktest {
namespace {

// How long odd bytes from the far end may gather before the run ends on
// them, so that the message can show the whole modem line.
constexpr int64_t kJunkGatherMs = 200;
// How long a failed turnaround test waits before the goodbye, so that the
// far end has left its echo (it does after two seconds without a probe).
constexpr int64_t kQuietAfterProbeFailureMs = 3000;
// How long the goodbye of a failed run waits for its confirmation.
constexpr int64_t kFailedByeWaitMs = 2000;
constexpr size_t kRateRecords = 5;  // replies the current rate is taken over

const char* TransferWord(Phase phase) {
  return phase == Phase::kIncompressible ? "incompressible" : "compressible";
}

std::string Payload(Transfer transfer, uint32_t seed, int number) {
  return transfer == Transfer::kCompressible ? CompressibleRecord(seed, number)
                                             : IncompressibleRecord(seed, number);
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

}  // namespace

Sender::Sender(const SenderSettings& settings,
               std::function<void(std::string)> note)
    : settings_(settings), note_(std::move(note)) {}

int32_t Sender::Stamp(int64_t now) const {
  const int64_t stamp = now - settings_.stamp_origin_ms + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(stamp, 1, INT32_MAX));
}

void Sender::Queue(std::string frame) { out_.push_back(std::move(frame)); }

std::string_view Sender::Outgoing() const {
  if (out_.empty()) return {};
  return std::string_view(out_.front()).substr(out_offset_);
}

void Sender::Sent(size_t count, int64_t now) {
  if (count == 0) return;
  if (begin_pending_) {
    begin_pending_ = false;
    if (phase_ == Phase::kTurnaround) {
      turn_start_ = now;
      stamps_.Add("BJI", Stamp(now));
    } else {
      phase_start_ = now;
      stamps_.Add(phase_ == Phase::kCompressible ? "BSI" : "BSC", Stamp(now));
    }
  }
  while (count > 0 && !out_.empty()) {
    const size_t left = out_.front().size() - out_offset_;
    const size_t used = std::min(left, count);
    out_offset_ += used;
    count -= used;
    if (out_offset_ == out_.front().size()) {
      out_.pop_front();
      out_offset_ = 0;
    }
  }
}

int64_t Sender::WakeAt() const {
  int64_t at = deadline_;
  if (phase_ == Phase::kHello) at = std::min(at, next_hello_);
  if (junk_since_ >= 0) at = std::min(at, junk_since_ + kJunkGatherMs);
  return phase_ == Phase::kDone ? kNever : at;
}

void Sender::SendHello(int64_t now) {
  Hello hello;
  hello.role = 'S';
  hello.count = static_cast<uint16_t>(settings_.count);
  hello.seed = settings_.seed;
  if (out_.empty()) Queue(EncodeHello(hello));  // never pile them up
  if (deadline_ == kNever) {  // the first hello
    deadline_ = now + settings_.reply_timeout_ms;
    phase_start_ = now;
  }
  next_hello_ = now + settings_.hello_interval_ms;
}

void Sender::Wake(int64_t now) {
  if (phase_ == Phase::kDone) return;
  if (junk_since_ >= 0 && now >= junk_since_ + kJunkGatherMs) {
    junk_since_ = -1;
    Fail(RecordName(replied_ + 1) + ": the far end sent something other than a reply: \"" +
             base::VisibleText(junk_) + "\"",
         now);
    return;
  }
  if (phase_ == Phase::kHello) {
    if (now >= deadline_) {
      failure_ = "no answer from the far end within " +
                 std::to_string(settings_.reply_timeout_ms / 1000) +
                 " s (is \"linktest answer\" running there?)";
      phase_ = Phase::kDone;
      return;
    }
    if (now >= next_hello_) SendHello(now);
    return;
  }
  if (now < deadline_) return;
  switch (phase_) {
    case Phase::kCompressible:
    case Phase::kIncompressible:
      Fail(RecordName(replied_ + 1) + ": no reply from the far end for " +
               std::to_string(settings_.reply_timeout_ms / 1000) + " s",
           now);
      break;
    case Phase::kTurnaround:
      if (turnaround_failed_) {
        StartBye(now);
      } else if (!turned_) {
        FailTurnaround("the far end did not take up the test", now);
      } else {
        FailTurnaround("probe " + std::to_string(probe_ + 1) + " did not come back within " +
                           std::to_string(settings_.probe_timeout_ms / 1000) + " s",
                       now);
      }
      break;
    case Phase::kBye:
      if (failure_.empty()) note_("The far end did not confirm the end of the run.");
      phase_ = Phase::kDone;
      break;
    default:
      break;
  }
}

void Sender::Received(std::string_view bytes, int64_t now) {
  if (phase_ == Phase::kDone) return;
  if (phase_ == Phase::kTurnaround && turned_) {
    if (!turnaround_failed_) HandleProbeEcho(bytes, now);
    return;  // after a failure: what still comes back is dropped
  }
  in_.Append(bytes);
  HandleFrames(now);
}

void Sender::HandleFrames(int64_t now) {
  if (phase_ == Phase::kHello || phase_ == Phase::kBye) {
    while (auto frame = in_.Hunt()) {
      if (phase_ == Phase::kHello && frame->at(1) == static_cast<char>(FrameType::kHello)) {
        const auto hello = DecodeHello(*frame);
        if (hello->role != 'A') continue;  // our own hello, looped back
        if (hello->version != kProtocolVersion || hello->count != settings_.count ||
            hello->seed != settings_.seed) {
          failure_ = "the far end answered with another protocol version or settings";
          phase_ = Phase::kDone;
          return;
        }
        note_("The far end is ready.");
        StartTransfer(Phase::kCompressible, now);
        return HandleFrames(now);
      }
      if (phase_ == Phase::kBye && frame->at(1) == static_cast<char>(FrameType::kByed)) {
        if (failure_.empty()) note_("The far end confirmed the end of the run.");
        phase_ = Phase::kDone;
        return;
      }
    }
    return;
  }
  while (in_.size() > 0 && junk_since_ < 0) {
    if (!in_.StartsLikeFrame()) {
      junk_since_ = now;
      break;
    }
    const auto frame = in_.TakeFrame();
    if (!frame) return;  // the rest has not come yet
    if (!FrameIntact(*frame)) {
      Fail(RecordName(replied_ + 1) + ": a damaged reply came from the far end", now);
      return;
    }
    switch (static_cast<FrameType>(frame->at(1))) {
      case FrameType::kHello:
        break;  // the answer to a hello sent twice
      case FrameType::kReply:
        if (phase_ == Phase::kTurnaround) {
          Fail("a record reply came during the turnaround test", now);
          return;
        }
        HandleReply(*frame, now);
        if (phase_ == Phase::kDone || failing_) return;
        break;
      case FrameType::kTurned:
        if (phase_ == Phase::kTurnaround && !turned_) {
          turned_ = true;
          probe_ = 0;
          begin_pending_ = true;
          Queue(std::string(1, ProbeByte(0)));
          probing_ = true;
          deadline_ = now + settings_.probe_timeout_ms;
          if (in_.size() > 0) {  // bytes after it can only be an echo
            const std::string rest = in_.Take(in_.size());
            HandleProbeEcho(rest, now);
          }
          return;
        }
        [[fallthrough]];
      default:
        Fail(RecordName(replied_ + 1) + ": an unexpected frame came from the far end", now);
        return;
    }
  }
  if (junk_since_ >= 0) {
    junk_ += in_.Take(in_.size());
    if (junk_.size() > 80) junk_.resize(80);
    if (junk_.find("NO CARRIER") != std::string::npos) {
      junk_since_ = -1;
      Fail(RecordName(replied_ + 1) + ": the modem says NO CARRIER: the call has dropped", now);
    }
  }
}

std::string Sender::RecordName(int number) const {
  if (phase_ == Phase::kTurnaround) return "the turnaround test";
  if (phase_ != Phase::kCompressible && phase_ != Phase::kIncompressible) {
    return "the end of the run";
  }
  return "record " + std::to_string(number) + " of " + std::to_string(settings_.count) +
         " (" + TransferWord(phase_) + ")";
}

Transfer Sender::CurrentTransfer() const {
  return phase_ == Phase::kIncompressible ? Transfer::kIncompressible
                                          : Transfer::kCompressible;
}

void Sender::StartTransfer(Phase phase, int64_t now) {
  phase_ = phase;
  sent_ = 0;
  replied_ = 0;
  reply_times_.clear();
  begin_pending_ = true;
  phase_start_ = now;
  deadline_ = now + settings_.reply_timeout_ms;
  note_(std::string(phase == Phase::kCompressible ? "Compressible" : "Incompressible") +
        " transfer: " + std::to_string(settings_.count) + " records of 1024 bytes.");
  FillWindow();
}

void Sender::FillWindow() {
  while (sent_ < settings_.count && sent_ - replied_ < settings_.window) {
    ++sent_;
    Queue(EncodeRecord(CurrentTransfer(), static_cast<uint16_t>(sent_),
                       Payload(CurrentTransfer(), settings_.seed, sent_)));
  }
}

void Sender::HandleReply(std::string_view frame, int64_t now) {
  const Reply reply = *DecodeReply(frame);
  const int expected = replied_ + 1;
  const std::string name = RecordName(expected);
  if (reply.transfer != CurrentTransfer() || reply.number != expected) {
    Fail(name + ": the far end replied for another record (" +
             std::string(1, static_cast<char>(reply.transfer)) + std::to_string(reply.number) + ")",
         now);
    return;
  }
  const uint32_t sent_crc = base::Crc32(Payload(CurrentTransfer(), settings_.seed, expected));
  const int frame_length = FrameLength('R');
  if (reply.verdict == kVerdictShort || reply.received != frame_length) {
    Fail(name + ": the far end received " + std::to_string(reply.received) + " of " +
             std::to_string(frame_length) + " bytes before the line went quiet",
         now);
    return;
  }
  if (reply.verdict != kVerdictIntact || reply.payload_crc != sent_crc) {
    Fail(name + ": the far end received it changed (CRC-32 of the data " +
             Hex(reply.payload_crc) + ", sent " + Hex(sent_crc) + ")",
         now);
    return;
  }
  ++replied_;
  stamps_.Add(phase_ == Phase::kCompressible ? "CSI" : "CSC", Stamp(now));
  reply_times_.push_back(now);
  if (reply_times_.size() > kRateRecords + 1) reply_times_.pop_front();
  deadline_ = now + settings_.reply_timeout_ms;
  if (replied_ == settings_.count) {
    EndTransfer(now);
  } else {
    FillWindow();
  }
}

void Sender::EndTransfer(int64_t now) {
  const bool compressible = phase_ == Phase::kCompressible;
  stamps_.Add(compressible ? "ESI" : "ESC", Stamp(now));
  TransferFigures& figures = figures_[index()];
  figures.records = settings_.count;
  figures.span_ms = now - phase_start_;
  char text[160];
  std::snprintf(text, sizeof text, "%s transfer done: %d records in %.3f s, %s bytes/s.",
                compressible ? "Compressible" : "Incompressible", figures.records,
                static_cast<double>(figures.span_ms) / 1000.0,
                GroupedNumber(static_cast<int64_t>(figures.rate() + 0.5)).c_str());
  note_(text);
  if (compressible) {
    StartTransfer(Phase::kIncompressible, now);
  } else {
    StartTurnaround(now);
  }
}

void Sender::StartTurnaround(int64_t now) {
  phase_ = Phase::kTurnaround;
  turned_ = false;
  probing_ = false;
  phase_start_ = now;
  Queue(EncodeTurn(FrameType::kTurn, static_cast<uint8_t>(settings_.probes)));
  deadline_ = now + settings_.reply_timeout_ms;
  note_("Turnaround test: " + std::to_string(settings_.probes) + " round trips of one byte.");
}

void Sender::HandleProbeEcho(std::string_view bytes, int64_t now) {
  for (char c : bytes) {
    if (!probing_) {
      FailTurnaround("an extra byte came back", now);
      return;
    }
    if (c != ProbeByte(probe_)) {
      FailTurnaround("probe " + std::to_string(probe_ + 1) + " came back as \"" +
                         base::VisibleText(std::string_view(&c, 1)) + "\"",
                     now);
      return;
    }
    probing_ = false;
    ++probe_;
    if (probe_ == settings_.probes) {
      turn_end_ = now;
      stamps_.Add("EJI", Stamp(now));
      char text[96];
      std::snprintf(text, sizeof text, "Turnaround test done: mean round trip %.1f ms.",
                    turnaround_ms());
      note_(text);
      StartBye(now);
      return;
    }
    Queue(std::string(1, ProbeByte(probe_)));
    probing_ = true;
    deadline_ = now + settings_.probe_timeout_ms;
  }
}

void Sender::FailTurnaround(const std::string& why, int64_t now) {
  turnaround_failed_ = true;
  probing_ = false;
  turned_ = true;  // whatever still comes back is dropped
  if (begin_pending_) {  // no probe went out: the test still has its begin
    begin_pending_ = false;
    stamps_.Add("BJI", Stamp(now));
  }
  stamps_.Add("EJI", 0);
  note_("Turnaround test failed: " + why + " (the table records no turnaround time).");
  out_.clear();
  out_offset_ = 0;
  deadline_ = now + kQuietAfterProbeFailureMs;
}

void Sender::StartBye(int64_t now) {
  phase_ = Phase::kBye;
  Queue(EncodeBye(FrameType::kBye, failing_ ? 1 : 0));
  deadline_ = now + (failing_ ? kFailedByeWaitMs : settings_.bye_wait_ms);
}

void Sender::Fail(const std::string& why, int64_t now) {
  if (failure_.empty()) failure_ = why;
  failing_ = true;
  // Frames not yet begun are dropped; one partly sent is finished, so
  // that the goodbye starts on a frame boundary.
  if (!out_.empty()) {
    if (out_offset_ > 0) {
      out_.resize(1);
    } else {
      out_.clear();
    }
  }
  in_.Clear();
  junk_since_ = -1;
  StartBye(now);
}

double Sender::turnaround_ms() const {
  if (turnaround_failed_ || turn_end_ <= turn_start_ || settings_.probes <= 0) return 0;
  return static_cast<double>(turn_end_ - turn_start_) / settings_.probes;
}

Progress Sender::progress(int64_t now) const {
  Progress p;
  p.phase = phase_;
  p.elapsed_ms = now - phase_start_;
  if (phase_ == Phase::kTurnaround) {
    p.done = probe_;
    p.total = settings_.probes;
    return p;
  }
  p.done = replied_;
  p.total = settings_.count;
  if (reply_times_.size() >= 2 && reply_times_.back() > reply_times_.front()) {
    p.rate = static_cast<double>(reply_times_.size() - 1) * 1024.0 * 1000.0 /
             static_cast<double>(reply_times_.back() - reply_times_.front());
    p.left_ms = static_cast<int64_t>((p.total - p.done) * 1024.0 * 1000.0 / p.rate);
  }
  return p;
}

}  // namespace linktest
