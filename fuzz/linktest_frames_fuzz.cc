// linktest's protocol against a far end made of the input, on the virtual
// clock of the fake link.  The first byte chooses:
//
// - the frame hunt: chunks of bytes appended to a FrameBuffer, hunted and
//   taken in turn;
// - the sender, against a far end that is the real answerer whose every
//   answer the input may pass, drop, hold, change, or add to (premature
//   replies, echoes, hellos of other settings, everything at once), or
//   that falls silent;
// - the answerer, fed by a near end whose hellos, records, requests,
//   probes and goodbyes (right or wrong) and pauses come from the input.
//
// Invariants: a hunted frame is whole and its CRC holds, and what is kept
// could still become one; nothing the sender counts (a reply, an echo)
// comes before what it answers was handed to the port; every run ends
// within a bounded virtual time after the last byte came; a run that
// succeeds leaves the table's exact order with stamps that never go back;
// the answerer's output stays in proportion to its input.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "answerer.h"
#include "checksum/crc32.h"
#include "frame_buffer.h"
#include "frames.h"
#include "fuzz_input.h"
#include "record_data.h"
#include "sender.h"
#include "testing/fake_link.h"

namespace {

using fuzz::FuzzInput;
using fuzz::Require;
using linktest::testing::FakeLinkPort;
using linktest::testing::LineModel;
using linktest::testing::ScriptedFar;
using linktest::testing::VirtualClock;
namespace lt = linktest;

// Longest a run may go on after the last byte came: the reply time-out,
// the quiet after a failed probe, the goodbye's wait, and a second.
constexpr int64_t kEndBoundMs = 30000 + 3000 + 5000 + 1000;

// A port that notes when the bytes written went and when bytes came.
class RecordingPort : public lt::Port {
 public:
  RecordingPort(FakeLinkPort& inner, lt::Clock& clock) : inner_(inner), clock_(clock) {}
  lt::PortReady Wait(bool for_write, int timeout_ms) override {
    return inner_.Wait(for_write, timeout_ms);
  }
  base::Status Read(char* buffer, size_t capacity, size_t* count) override {
    const base::Status s = inner_.Read(buffer, capacity, count);
    if (s.ok() && *count > 0) last_read = clock_.NowMs();
    return s;
  }
  base::Status Write(std::string_view bytes, size_t* count) override {
    const base::Status s = inner_.Write(bytes, count);
    if (s.ok() && *count > 0) {
      written += bytes.substr(0, *count);
      for (size_t i = 0; i < *count; ++i) times.push_back(clock_.NowMs());
    }
    return s;
  }
  base::Status Drain(int timeout_ms) override { return inner_.Drain(timeout_ms); }

  std::string written;
  std::vector<int64_t> times;  // when each byte written was handed over
  int64_t last_read = 0;

 private:
  FakeLinkPort& inner_;
  lt::Clock& clock_;
};

// The real answerer, whose answers the input bends.
class InputFar : public lt::Role {
 public:
  InputFar(FuzzInput& in, int count, uint32_t seed)
      : in_(in), count_(count), seed_(seed), inner_(lt::AnswererSettings{}, [](std::string) {}) {}

  void Received(std::string_view bytes, int64_t now) override {
    now_ = now;
    if (muted_) return;
    inner_.Received(bytes, now);
    Collect();
  }
  std::string_view Outgoing() const override {
    if (queue_.empty() || queue_.front().at > now_) return {};
    return queue_.front().bytes;
  }
  void Sent(size_t count, int64_t now) override {
    now_ = now;
    queue_.front().bytes.erase(0, count);
    if (queue_.front().bytes.empty()) queue_.pop_front();
  }
  int64_t WakeAt() const override {
    int64_t at = muted_ || inner_.Finished() ? lt::kNever : inner_.WakeAt();
    for (const Say& s : queue_) {
      if (s.at > now_) at = std::min(at, s.at);
    }
    return at;
  }
  void Wake(int64_t now) override {
    now_ = now;
    if (muted_ || inner_.Finished() || inner_.WakeAt() > now) return;
    inner_.Wake(now);
    Collect();
  }
  bool Finished() const override { return false; }

 private:
  struct Say {
    int64_t at;
    std::string bytes;
  };
  void Push(std::string bytes, int64_t delay = 0) {
    if (!bytes.empty()) queue_.push_back({now_ + delay, std::move(bytes)});
  }
  // What the answerer wants to say, passed on as the input says.
  void Collect() {
    std::string said(inner_.Outgoing());
    inner_.Sent(said.size(), now_);
    if (said.empty() && in_.empty()) return;
    const uint8_t action = in_.Byte();
    switch (action % 8) {
      case 0: Push(said); break;
      case 1: break;  // dropped
      case 2: {  // a frame added, with the answer or (high bit) instead of it
        const uint8_t kind = in_.Byte();
        if (!(kind & 0x80)) Push(said);
        Push(Made(kind));
        break;
      }
      case 3: Push(said, in_.U16() % 12000); break;
      case 4:
        if (!said.empty()) said[in_.Byte() % said.size()] ^= static_cast<char>(1 + in_.Byte() % 255);
        Push(said);
        break;
      case 5: Push(said); Push(std::string(in_.Take(in_.Byte() % 64))); break;
      case 6: Push(said); Push(AllAtOnce()); break;
      case 7: muted_ = true; break;  // falls silent
    }
  }
  lt::Reply RightReply(lt::Transfer t, int number) const {
    lt::Reply r;
    r.transfer = t;
    r.number = static_cast<uint16_t>(number);
    r.received = static_cast<uint16_t>(lt::FrameLength('R'));
    r.payload_crc = base::Crc32(t == lt::Transfer::kCompressible ? lt::CompressibleRecord(seed_, number)
                                                            : lt::IncompressibleRecord(seed_, number));
    return r;
  }
  // A frame the far end adds on its own.
  std::string Made(uint8_t kind) {
    switch (kind % 8) {
      case 0: return lt::EncodeHello({'A', lt::kProtocolVersion, static_cast<uint16_t>(count_), seed_});
      case 1: return lt::EncodeHello({'A', lt::kProtocolVersion, static_cast<uint16_t>(count_ + 1), seed_});
      case 2: {
        const lt::Transfer t = in_.Bool() ? lt::Transfer::kCompressible : lt::Transfer::kIncompressible;
        lt::Reply r = RightReply(t, 1 + in_.Byte() % (count_ + 1));
        if (in_.Bool()) r.verdict = in_.Byte() % 4;
        if (in_.Bool()) r.received = in_.U16();
        if (in_.Bool()) r.payload_crc ^= 1;
        return lt::EncodeReply(r);
      }
      case 3: return lt::EncodeTurn(lt::FrameType::kTurned, 100);
      case 4: return std::string(1, lt::ProbeByte(echoes_++));
      case 5: return lt::EncodeBye(lt::FrameType::kByed, in_.Byte() % 2);
      case 6: return lt::EncodeHello({'S', lt::kProtocolVersion, static_cast<uint16_t>(count_), seed_});
      default: return lt::EncodeBye(lt::FrameType::kBye, 0);
    }
  }
  // Hello, every reply, TURNED, the echoes and the confirmation.
  std::string AllAtOnce() const {
    std::string all = lt::EncodeHello({'A', lt::kProtocolVersion, static_cast<uint16_t>(count_), seed_});
    for (lt::Transfer t : {lt::Transfer::kCompressible, lt::Transfer::kIncompressible}) {
      for (int k = 1; k <= count_; ++k) all += lt::EncodeReply(RightReply(t, k));
    }
    all += lt::EncodeTurn(lt::FrameType::kTurned, 100);
    for (int i = 0; i < 100; ++i) all += lt::ProbeByte(i);
    return all + lt::EncodeBye(lt::FrameType::kByed, 0);
  }

  FuzzInput& in_;
  int count_;
  uint32_t seed_;
  lt::Answerer inner_;
  std::deque<Say> queue_;
  int64_t now_ = 0;
  int echoes_ = 0;
  bool muted_ = false;
};

void HuntFrames(FuzzInput& in) {
  lt::FrameBuffer buffer;
  while (!in.empty()) {
    const uint8_t how = in.Byte();
    buffer.Append(in.Take(how % 64 == 0 ? in.U16() % 2048 : how % 64));
    if (how & 0x80) {
      while (auto frame = buffer.Hunt()) {
        Require(lt::FrameLength(frame->at(1)) == static_cast<int>(frame->size()) &&
                    frame->at(0) == lt::kSyn && lt::FrameIntact(*frame),
                "the hunt took a frame that is not whole", *frame);
        if (auto hello = lt::DecodeHello(*frame)) {
          Require(lt::EncodeHello(*hello) == *frame, "a hello does not encode back");
        }
        if (auto reply = lt::DecodeReply(*frame)) {
          Require(lt::EncodeReply(*reply) == *frame, "a reply does not encode back");
        }
      }
      // What is kept starts with a SYN that may still begin a frame.
      Require(buffer.size() < static_cast<size_t>(lt::FrameLength('R')),
              "the hunt keeps more than a frame could need");
      Require(buffer.size() == 0 || buffer.view()[0] == lt::kSyn, "the hunt keeps bytes before a SYN");
    } else if (auto frame = buffer.TakeFrame()) {
      Require(static_cast<int>(frame->size()) == lt::FrameLength(frame->at(1)),
              "a frame taken is not its type's length");
    } else if (!buffer.StartsLikeFrame()) {
      buffer.Take(1);
    }
  }
}

// The written stream taken apart: when each frame's last byte went.
struct Written {
  std::vector<int64_t> records[2];  // compressible, incompressible
  std::vector<int64_t> probe_start, probe_end;
};

Written TakeApart(const RecordingPort& port) {
  Written w;
  const std::string& s = port.written;
  size_t at = 0;
  while (at < s.size()) {
    const int length = s[at] == lt::kSyn && at + 1 < s.size() ? lt::FrameLength(s[at + 1]) : 0;
    if (length == 0) {  // a probe
      w.probe_start.push_back(port.times[at]);
      w.probe_end.push_back(port.times[at]);
      ++at;
      continue;
    }
    if (at + static_cast<size_t>(length) > s.size()) break;  // cut short at the end
    if (s[at + 1] == 'R') w.records[s[at + 2] == 'C' ? 0 : 1].push_back(port.times[at + length - 1]);
    at += static_cast<size_t>(length);
  }
  return w;
}

void PlaySender(FuzzInput& in) {
  const int count = 1 + in.Byte() % 4;
  LineModel line;
  line.bytes_per_ms = 2 + in.Byte() % 20;
  line.delay_ms = in.Byte() % 200;
  VirtualClock clock;
  InputFar far(in, count, 1);
  FakeLinkPort link(clock, &far, line, line);
  RecordingPort port(link, clock);
  lt::SenderSettings settings;
  settings.count = count;
  settings.stamp_origin_ms = clock.NowMs();
  lt::Sender sender(settings, [](std::string) {});
  const int64_t start = clock.NowMs();
  const bool ended = linktest::testing::RunToEnd(sender, port, clock, start + 20 * 60 * 1000);
  Require(ended && sender.Finished(), "the sender did not end");
  Require(clock.NowMs() <= std::max(port.last_read, start) + kEndBoundMs,
          "the sender went on too long after the last byte came");

  // Nothing counted before what it answers had left.
  const Written w = TakeApart(port);
  auto time_of = [&](int32_t stamp) { return int64_t{stamp} + settings.stamp_origin_ms - 1; };
  int replies[2] = {0, 0};
  for (const auto& r : sender.stamps().records()) {
    const std::string_view code = r.code();
    if (code == "CSI" || code == "CSC") {
      const int k = code == "CSI" ? 0 : 1;
      const size_t n = static_cast<size_t>(replies[k]++);
      Require(n < w.records[k].size() && time_of(r.stamp) >= w.records[k][n],
              "a reply counted before its record had left");
    }
    if (code == "BJI") {
      Require(w.probe_start.empty() || time_of(r.stamp) <= w.probe_start.front() ||
                  sender.turnaround_failed(),
              "BJI is not when the first probe left");
    }
    if (code == "EJI" && r.stamp != 0) {
      Require(static_cast<int>(w.probe_end.size()) >= settings.probes &&
                  time_of(r.stamp) >= w.probe_end[static_cast<size_t>(settings.probes) - 1],
              "the turnaround ended before the last probe had left");
    }
  }
  if (!sender.failure().empty()) return;
  // A run that succeeded: the table's exact order, stamps never going back.
  std::vector<std::string> codes = {"BSI"};
  codes.insert(codes.end(), static_cast<size_t>(count), "CSI");
  codes.insert(codes.end(), {"ESI", "BSC"});
  codes.insert(codes.end(), static_cast<size_t>(count), "CSC");
  codes.insert(codes.end(), {"ESC", "BJI", "EJI"});
  const auto& records = sender.stamps().records();
  Require(records.size() == codes.size(), "a successful table has another number of records");
  int32_t last = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    Require(records[k].code() == codes[k], "a successful table is out of order");
    if (k + 1 == records.size() && sender.turnaround_failed()) {
      Require(records[k].stamp == 0, "a failed turnaround test with an EJI stamp");
      continue;
    }
    Require(records[k].stamp >= 1 && records[k].stamp >= last, "a stamp went back");
    last = records[k].stamp;
  }
  Require(sender.turnaround_failed() || sender.turnaround_ms() > 0, "a turnaround of no time");
}

// The near end made of the input: the frames it says and the pauses.
int64_t Script(FuzzInput& in, ScriptedFar& near, int64_t at, size_t* total) {
  int count = 1;
  uint32_t seed = 1;
  int number = 0;
  while (!in.empty()) {
    std::string say;
    const uint8_t action = in.Byte();
    switch (action % 8) {
      case 0: say = in.Take(in.Byte() % 64); break;
      case 1:
        count = 1 + in.Byte() % 4;
        seed = in.Byte() % 3;
        number = 0;
        say = lt::EncodeHello({'S', static_cast<uint8_t>(in.Byte() % 8 == 0 ? 2 : 1),
                               static_cast<uint16_t>(count), seed});
        break;
      case 2: case 3: {
        ++number;
        const bool compressible = number <= count;
        const int n = compressible ? number : number - count;
        say = lt::EncodeRecord(compressible ? lt::Transfer::kCompressible : lt::Transfer::kIncompressible,
                               static_cast<uint16_t>(n),
                               compressible ? lt::CompressibleRecord(seed, n) : lt::IncompressibleRecord(seed, n));
        if (action % 8 == 3) say.resize(in.U16() % say.size());  // cut short
        break;
      }
      case 4: say = lt::EncodeTurn(lt::FrameType::kTurn, in.Byte()); break;
      case 5: say = std::string(in.Byte() % 120, 'P'); break;
      case 6: say = lt::EncodeBye(lt::FrameType::kBye, in.Byte() % 3); break;
      case 7: at += in.U16() % 40000; break;
    }
    if (!say.empty()) {
      *total += say.size();
      near.Say(at, std::move(say));
    }
  }
  return at;
}

void PlayAnswerer(FuzzInput& in) {
  VirtualClock clock;
  ScriptedFar near;
  LineModel line;
  line.bytes_per_ms = 2 + in.Byte() % 20;
  line.delay_ms = in.Byte() % 200;
  size_t total = 0;
  const int64_t last_said = Script(in, near, clock.NowMs(), &total);
  FakeLinkPort link(clock, &near, line, line);
  RecordingPort port(link, clock);
  lt::Answerer answerer(lt::AnswererSettings{}, [](std::string) {});
  // Past the script's end and all of it on the line, with room to spare.
  const int64_t on_line = static_cast<int64_t>(total / line.bytes_per_ms) + line.delay_ms;
  linktest::testing::RunToEnd(answerer, port, clock, last_said + on_line + 2 * kEndBoundMs);
  // Each frame taken is answered by at most its own length, a short
  // record by one reply.
  Require(port.written.size() <= total + 16, "the answerer says more than it heard");
  if (port.written.empty()) return;  // never heard a hello: it waits on, as it should
  Require(answerer.Finished(), "the answerer did not end after the sender fell silent");
  Require(clock.NowMs() <= port.last_read + kEndBoundMs,
          "the answerer went on too long after the last byte came");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  switch (in.Byte() % 3) {
    case 0: HuntFrames(in); break;
    case 1: PlaySender(in); break;
    default: PlayAnswerer(in); break;
  }
  return 0;
}
