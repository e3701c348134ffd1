/*
 * Runs the near end of the link test as a state machine that does no I/O and reads no clock: the
 * caller passes in received bytes, counts of bytes sent and the time. Incoming bytes go through
 * in_ to HandleFrames, whose handlers queue new frames in out_; Outgoing shows the front one, and
 * Sent takes it off and records what has really left. An answer is accepted only if its request
 * was handed over whole. Each wait has one deadline_, which Wake acts on. A failed run passes
 * through Fail to the goodbye, except that an unanswered hello ends the run directly.
 */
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
// How long the goodbye of a failed run waits for its confirmation.
constexpr int64_t kFailedByeWaitMs = 2000;
constexpr size_t kRateRecords = 5;  // replies the current rate is taken over

const char* TransferWord(Phase phase) {
  return phase == Phase::kIncompressible ? "incompressible" : "compressible";
}

// A record's data follows from the seed and its number, so HandleReply can build it again to check
// a CRC and no sent record has to be kept.
std::string Payload(Transfer transfer, uint32_t seed, int number) {
  return transfer == Transfer::kCompressible ? CompressibleRecord(seed, number)
                                             : IncompressibleRecord(seed, number);
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

// The length is compared first, so a one-byte probe is turned away before any type byte is looked
// at.
bool IsFrame(const std::string& frame, FrameType type) {
  return frame.size() == static_cast<size_t>(FrameLength(static_cast<char>(type))) &&
         frame[0] == kSyn && frame[1] == static_cast<char>(type);
}

}  // namespace

// The tenth applies from 30 s upwards: 60000 gives a probe wait of 6000, while 10000 gives 3000
// rather than 1000.
SenderSettings WithTimeout(SenderSettings settings, int64_t timeout_ms) {
  settings.reply_timeout_ms = timeout_ms;
  settings.probe_timeout_ms = std::max<int64_t>(3000, timeout_ms / 10);
  settings.probe_quiet_ms = settings.probe_timeout_ms;
  return settings;
}

Sender::Sender(const SenderSettings& settings,
               std::function<void(std::string)> note)
    : settings_(settings), note_(std::move(note)) {}

// The 1 added keeps 0 free for the EJI stamp of a failed turnaround test. Clamping is done in 64
// bits before narrowing, so a time before the origin gives 1 and a very late one stays at
// INT32_MAX instead of wrapping.
int32_t Sender::Stamp(int64_t now) const {
  const int64_t stamp = now - settings_.stamp_origin_ms + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(stamp, 1, INT32_MAX));
}

void Sender::Queue(std::string frame) { out_.push_back(std::move(frame)); }

// Shows at most one frame, less the part already sent. The view points into out_.front(), so it
// must not be used after Sent or after a call that drops queued frames.
std::string_view Sender::Outgoing() const {
  if (out_.empty()) return {};
  return std::string_view(out_.front()).substr(out_offset_);
}

// `count` may end inside a frame or run over into the next. With 1000 bytes of a 1033-byte record
// gone, a count of 50 finishes it with 33, calls Handed, then starts the next frame with the other
// 17.
void Sender::Sent(size_t count, int64_t now) {
  while (count > 0 && !out_.empty()) {
    if (out_offset_ == 0) Starting(out_.front(), now);
    const size_t left = out_.front().size() - out_offset_;
    const size_t used = std::min(left, count);
    out_offset_ += used;
    count -= used;
    if (out_offset_ == out_.front().size()) {
      const std::string frame = std::move(out_.front());
      out_.pop_front();
      out_offset_ = 0;
      Handed(frame, now);
    }
  }
}

// The first byte of `frame` is handed to the port: a transfer's first
// record and the first probe are stamped then.
void Sender::Starting(const std::string& frame, int64_t now) {
  if (IsFrame(frame, FrameType::kRecord) && GetU16(frame, 3) == 1) {
    const int k = frame[2] == static_cast<char>(Transfer::kCompressible) ? 0 : 1;
    if (begun_[k]) return;
    begun_[k] = true;
    // Replaces the start set when the records were queued, so the transfer's span runs from its
    // first byte and leaves out the time spent waiting in the queue.
    phase_start_ = now;
    stamps_.Add(k == 0 ? "BSI" : "BSC", Stamp(now));
  } else if (frame.size() == 1 && phase_ == Phase::kTurnaround && probe_ == 0 && !begun_[2]) {
    begun_[2] = true;
    // Only the first probe sets the start; the mean is taken over all rounds together, not from
    // single round trips.
    turn_start_ = now;
    stamps_.Add("BJI", Stamp(now));
  }
}

// All of `frame` is handed to the port: from now on an answer to it counts.
void Sender::Handed(const std::string& frame, int64_t) {
  if (IsFrame(frame, FrameType::kHello)) ++hellos_sent_;
  // sent_ is the limit HandleReply checks against: a reply for a record not yet counted here is a
  // protocol error.
  if (IsFrame(frame, FrameType::kRecord)) ++sent_;
  if (IsFrame(frame, FrameType::kTurn)) turn_sent_ = true;
  if (IsFrame(frame, FrameType::kBye)) bye_sent_ = true;
  if (frame.size() == 1 && phase_ == Phase::kTurnaround && !turnaround_failed_) probing_ = true;
}

// Before the first hello next_hello_ is 0, so the caller is told to wake at once; that first Wake
// is what starts the handshake.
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
  // Set once only: repeated hellos must not push the time-out back, or a silent far end would
  // never end the run.
  if (deadline_ == kNever) {  // the first hello
    deadline_ = now + settings_.reply_timeout_ms;
    phase_start_ = now;
  }
  next_hello_ = now + settings_.hello_interval_ms;
}

void Sender::Wake(int64_t now) {
  if (phase_ == Phase::kDone) return;
  // Tested ahead of the phase's own deadline, so that odd bytes are reported as such even if the
  // reply time-out has passed as well.
  if (junk_since_ >= 0 && now >= junk_since_ + kJunkGatherMs) {
    junk_since_ = -1;
    Fail(RecordName(replied_ + 1) + ": the far end sent something other than a reply: \"" +
             base::VisibleText(junk_) + "\"",
         now);
    return;
  }
  if (phase_ == Phase::kHello) {
    if (now >= deadline_) {
      failure_ = mismatch_.empty()
                     ? "no answer from the far end within " +
                           std::to_string(settings_.reply_timeout_ms / 1000) +
                           " s (is \"linktest answer\" running there?)"
                     : "the far end answered only with other settings within " +
                           std::to_string(settings_.reply_timeout_ms / 1000) + " s: " + mismatch_;
      // No far end has joined the run yet, so it ends here without a goodbye.
      phase_ = Phase::kDone;
      return;
    }
    if (now >= next_hello_) SendHello(now);
    return;
  }
  // Waking too early is harmless: nothing happens until the deadline is reached.
  if (now < deadline_) return;
  switch (phase_) {
    case Phase::kCompressible:
    case Phase::kIncompressible:
      Fail(RecordName(replied_ + 1) + ": no reply from the far end for " +
               std::to_string(settings_.reply_timeout_ms / 1000) + " s",
           now);
      break;
    case Phase::kTurnaround:
      // This must be tested first. FailTurnaround also sets turned_, so without this case the end
      // of the quiet wait would be reported as one more lost probe and the goodbye would never
      // start.
      if (turnaround_failed_) {
        StartBye(now);
      } else if (!turned_) {
        FailTurnaround("the far end did not take up the test", now);
      } else {
        char text[96];
        std::snprintf(text, sizeof text, "probe %d did not come back within %g s", probe_ + 1,
                      static_cast<double>(settings_.probe_timeout_ms) / 1000.0);
        FailTurnaround(text, now);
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
  // Once the far end echoes, bytes are bare probes without framing, so they bypass in_ and the
  // frame parser.
  if (phase_ == Phase::kTurnaround && turned_) {
    if (!turnaround_failed_) HandleProbeEcho(bytes, now);
    return;  // after a failure: what still comes back is dropped
  }
  in_.Append(bytes);
  HandleFrames(now);
}

void Sender::HandleFrames(int64_t now) {
  // In these two phases Hunt looks for frames among modem text and noise. During the transfers and
  // the turnaround request the parser below is strict, and a byte that cannot start a frame fails
  // the run.
  if (phase_ == Phase::kHello || phase_ == Phase::kBye) {
    while (auto frame = in_.Hunt()) {
      if (phase_ == Phase::kHello && frame->at(1) == static_cast<char>(FrameType::kHello)) {
        HandleHello(*DecodeHello(*frame), now);
        // The hello has started the first transfer, so whatever is still in the buffer has to be
        // read under the strict rules.
        if (phase_ != Phase::kHello) return HandleFrames(now);
        continue;
      }
      // A confirmation counts only once the goodbye has left.
      if (phase_ == Phase::kBye && bye_sent_ &&
          frame->at(1) == static_cast<char>(FrameType::kByed)) {
        if (failure_.empty()) note_("The far end confirmed the end of the run.");
        phase_ = Phase::kDone;
        return;
      }
    }
    return;
  }
  while (in_.size() > 0 && junk_since_ < 0) {
    if (!in_.StartsLikeFrame()) {
      // The time of the first odd byte. Later ones do not move it, so the message comes a fixed
      // 200 ms after the trouble began.
      junk_since_ = now;
      break;
    }
    const auto frame = in_.TakeFrame();
    // A partial frame stays in in_ for the next bytes; if they do not come, the current deadline
    // ends the wait.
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
          // turn_sent_ is set when the request's last byte leaves, so a confirmation before that
          // cannot be an answer to it.
          if (!turn_sent_) {
            ProtocolError("the far end confirmed the turnaround test before it was asked", now);
            return;
          }
          turned_ = true;
          probe_ = 0;
          Queue(std::string(1, ProbeByte(0)));
          deadline_ = now + settings_.probe_timeout_ms;
          // The probe queued above has not left yet and probing_ is still false, so the first such
          // byte ends the run as a protocol error.
          if (in_.size() > 0) {  // bytes after it can only be an echo
            const std::string rest = in_.Take(in_.size());
            HandleProbeEcho(rest, now);
          }
          return;
        }
        // A TURNED frame outside the turnaround test is as unexpected as an unknown one.
        [[fallthrough]];
      default:
        Fail(RecordName(replied_ + 1) + ": an unexpected frame came from the far end", now);
        return;
    }
  }
  if (junk_since_ >= 0) {
    // From the first odd byte on, everything is text, including what later calls bring. Searching
    // the gathered text finds NO CARRIER even when it is split over two reads, and then the run
    // fails at once without waiting out the 200 ms.
    junk_ += in_.Take(in_.size());
    if (junk_.size() > 80) junk_.resize(80);
    if (junk_.find("NO CARRIER") != std::string::npos) {
      junk_since_ = -1;
      Fail(RecordName(replied_ + 1) + ": the modem says NO CARRIER: the call has dropped", now);
    }
  }
}

// The far end's hello: one that answers ours, with our settings, starts the
// run.  An answer that came before our hello left, or one with other
// settings (the answer to an earlier sender's hello left in the line), is
// passed over; the settings are told if no right answer comes.
void Sender::HandleHello(const Hello& hello, int64_t now) {
  if (hello.role != 'A' || hellos_sent_ == 0) return;  // our own, looped back; or stale
  std::string differs;
  auto compare = [&](const char* what, uint32_t theirs, uint32_t ours) {
    // Only the first difference is kept, so another protocol version is told before a count or
    // seed that may differ as well. The result reads like "seed 7 there, 1 here".
    if (theirs == ours || !differs.empty()) return;
    differs = std::string(what) + " " + std::to_string(theirs) + " there, " +
              std::to_string(ours) + " here";
  };
  compare("protocol version", hello.version, kProtocolVersion);
  compare("records per transfer", hello.count, static_cast<uint32_t>(settings_.count));
  compare("seed", hello.seed, settings_.seed);
  if (!differs.empty()) {
    // The phase stays kHello: hellos go on, and a matching answer before the deadline still starts
    // the run.
    mismatch_ = differs;
    return;
  }
  note_("The far end is ready.");
  StartTransfer(Phase::kCompressible, now);
}

// The far end answered something not yet sent: nothing it says can be
// trusted as a measurement.
void Sender::ProtocolError(const std::string& what, int64_t now) {
  Fail(RecordName(replied_ + 1) + ": protocol error: " + what, now);
}

// The name depends on phase_, so it has to be built before the phase changes. Callers pass it in
// the argument to Fail, which is evaluated before Fail moves on to the goodbye.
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
  queued_ = 0;
  sent_ = 0;
  replied_ = 0;
  reply_times_.clear();
  // A provisional start for the progress display until Starting sees the first record leave.
  phase_start_ = now;
  deadline_ = now + settings_.reply_timeout_ms;
  note_(std::string(phase == Phase::kCompressible ? "Compressible" : "Incompressible") +
        " transfer: " + std::to_string(settings_.count) + " records of 1024 bytes.");
  FillWindow();
}

// Keeps up to `window` records queued or unanswered. With a window of 3 and 8 records, the start
// queues 1 to 3; the reply to 1 leaves two outstanding and lets record 4 in. The window must be at
// least 1, or nothing would be sent.
void Sender::FillWindow() {
  while (queued_ < settings_.count && queued_ - replied_ < settings_.window) {
    ++queued_;
    Queue(EncodeRecord(CurrentTransfer(), static_cast<uint16_t>(queued_),
                       Payload(CurrentTransfer(), settings_.seed, queued_)));
  }
}

// Expects a complete frame that has passed FrameIntact. The checks run from the protocol down to
// the data, so each message names the most basic thing wrong, and the record is counted only after
// the last of them. Replies must come in record order, without gaps or repeats.
void Sender::HandleReply(std::string_view frame, int64_t now) {
  const Reply reply = *DecodeReply(frame);
  const int expected = replied_ + 1;
  const std::string name = RecordName(expected);
  if (expected > sent_) {
    ProtocolError("a reply came before the record had been sent", now);
    return;
  }
  if (reply.transfer != CurrentTransfer() || reply.number != expected) {
    Fail(name + ": the far end replied for another record (" +
             std::string(1, static_cast<char>(reply.transfer)) + std::to_string(reply.number) + ")",
         now);
    return;
  }
  const uint32_t sent_crc = base::Crc32(Payload(CurrentTransfer(), settings_.seed, expected));
  const int frame_length = FrameLength('R');
  const bool whole = reply.received == frame_length;
  // Three replies contradict themselves: a verdict above the highest one known, more bytes than a
  // record has, and "intact" for a record that did not arrive whole.
  if (reply.verdict > kVerdictShort || reply.received > frame_length ||
      (reply.verdict == kVerdictIntact && !whole)) {
    ProtocolError("the far end's reply makes no sense (verdict " +
                      std::to_string(reply.verdict) + ", " + std::to_string(reply.received) +
                      " bytes of a " + std::to_string(frame_length) + "-byte record)",
                  now);
    return;
  }
  // Comes before the CRC comparison, so that a cut-off record is reported by its byte count and
  // not as changed data.
  if (reply.verdict == kVerdictShort) {
    Fail(name + ": the far end received " + std::to_string(reply.received) + " of " +
             std::to_string(frame_length) + " bytes before the line went quiet",
         now);
    return;
  }
  // Compared whatever the verdict says: even a record the far end calls intact must have the CRC
  // of the data built here.
  if (reply.payload_crc != sent_crc) {
    Fail(name + ": the far end received it changed (CRC-32 of the data " +
             Hex(reply.payload_crc) + ", sent " + Hex(sent_crc) + ")",
         now);
    return;
  }
  if (reply.verdict == kVerdictDamaged) {
    Fail(name + ": the far end found it damaged (its frame check or its number did not "
                "hold; the data came as sent)",
         now);
    return;
  }
  ++replied_;
  stamps_.Add(phase_ == Phase::kCompressible ? "CSI" : "CSC", Stamp(now));
  reply_times_.push_back(now);
  // The time-out counts from the latest good reply, so a slow transfer may last far longer than it
  // as long as replies keep coming.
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
  // index() and phase_start_ still describe the transfer that is ending; both change once the next
  // phase starts, so the figures have to be taken first.
  TransferFigures& figures = figures_[index()];
  figures.records = settings_.count;
  figures.span_ms = now - phase_start_;
  char text[200];
  std::snprintf(text, sizeof text,
                "%s transfer done: %d records in %.3f s, whole-transfer rate %s bytes/s.",
                compressible ? "Compressible" : "Incompressible", figures.records,
                static_cast<double>(figures.span_ms) / 1000.0,
                GroupedNumber(static_cast<int64_t>(figures.rate() + 0.5)).c_str());
  note_(text);
  NoteBunching(reply_times_, figures.rate());
  const double dte_bytes_per_s = settings_.dte_bps / 10.0;  // 8N1: ten bits a byte
  // At 9600 bps the port carries 960 bytes/s, so the note appears from 912 bytes/s. An unknown
  // speed of 0 skips it.
  if (compressible && dte_bytes_per_s > 0 && figures.rate() >= 0.95 * dte_bytes_per_s) {
    note_("The compressible rate is at the DTE speed (" + GroupedNumber(settings_.dte_bps) +
          " bps carries at most " + GroupedNumber(static_cast<int64_t>(dte_bytes_per_s)) +
          " bytes/s): compression cannot show; run again with a higher --speed.");
  }
  if (compressible) {
    StartTransfer(Phase::kIncompressible, now);
  } else {
    StartTurnaround(now);
  }
}

// Says so when replies came within one tick of the one before (a link
// that held them, then let them go together): the viewer's per-record
// rates then say more than the link did.
void Sender::NoteBunching(const std::vector<int64_t>& replies, double rate) {
  // Replies at 0, 300, 310 and 600 ms have one gap under a tick and a mean gap of 200 ms, so the
  // note says 1 of 4.
  int bunched = 0;
  for (size_t k = 1; k < replies.size(); ++k) {
    if (static_cast<double>(replies[k] - replies[k - 1]) < kTickMs) ++bunched;
  }
  if (bunched == 0 || replies.size() < 2) return;
  const double mean_gap = static_cast<double>(replies.back() - replies.front()) /
                          static_cast<double>(replies.size() - 1);
  if (mean_gap < kTickMs) return;  // a fast line: every reply is that close
  note_("Replies bunched: " + std::to_string(bunched) + " of " +
        std::to_string(replies.size()) +
        " records came within one tick (54.9 ms) of the one before; the whole-transfer "
        "rate (" + GroupedNumber(static_cast<int64_t>(rate + 0.5)) +
        " bytes/s) measures the link, the viewer's mean of per-record rates does not.");
}

void Sender::StartTurnaround(int64_t now) {
  phase_ = Phase::kTurnaround;
  turned_ = false;
  turn_sent_ = false;
  probing_ = false;
  phase_start_ = now;
  Queue(EncodeTurn(FrameType::kTurn, static_cast<uint8_t>(settings_.probes)));
  // Covers only the wait for the confirmation; once that arrives, each probe gets its own,
  // separate time-out.
  deadline_ = now + settings_.reply_timeout_ms;
  note_("Turnaround test: " + std::to_string(settings_.probes) + " round trips of one byte.");
}

// One probe is out at a time. An accepted echo clears probing_, and it is set again only when the
// next probe has left, so a second byte in the same chunk is a protocol error and ends the run,
// while a wrong letter fails only this test.
void Sender::HandleProbeEcho(std::string_view bytes, int64_t now) {
  for (char c : bytes) {
    if (!probing_) {
      ProtocolError("a byte came back before its probe had left", now);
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
    deadline_ = now + settings_.probe_timeout_ms;
  }
}

// Fails the test but not the run: failure_ and failing_ stay untouched, so the goodbye still
// reports a complete run.
void Sender::FailTurnaround(const std::string& why, int64_t now) {
  turnaround_failed_ = true;
  probing_ = false;
  turned_ = true;  // whatever still comes back is dropped
  if (!begun_[2]) {  // no probe went out: the test still has its begin
    begun_[2] = true;
    stamps_.Add("BJI", Stamp(now));
  }
  stamps_.Add("EJI", 0);
  note_("Turnaround test failed: " + why + " (the table records no turnaround time).");
  out_.clear();
  // Must be reset along with the queue, or Outgoing would skip the first bytes of the goodbye.
  out_offset_ = 0;
  // When this quiet time is over, Wake starts the goodbye.
  deadline_ = now + settings_.probe_quiet_ms;
}

void Sender::StartBye(int64_t now) {
  phase_ = Phase::kBye;
  // Reads failing_, which Fail therefore sets before it calls this.
  Queue(EncodeBye(FrameType::kBye, failing_ ? 1 : 0));
  deadline_ = now + (failing_ ? kFailedByeWaitMs : settings_.bye_wait_ms);
}

void Sender::Stop(const std::string& why, int64_t now) {
  if (phase_ == Phase::kDone) return;
  if (phase_ == Phase::kBye) {  // the goodbye is on its way: only wait less
    if (failure_.empty()) failure_ = why;
    // The wait can only get shorter. With 5 s granted at time 0, a stop at 1 s ends it at 3 s,
    // while one at 4 s leaves it at 5 s.
    deadline_ = std::min(deadline_, now + kFailedByeWaitMs);
    return;
  }
  Fail(why, now);
}

// A running transfer is described from the live counters, a finished one from figures_. Call this
// before Stop: the goodbye phase no longer counts as a transfer, so an unfinished one would drop
// out of the text.
std::string Sender::MeasuredSoFar() const {
  std::string text;
  for (int k = 0; k < 2; ++k) {
    // index() is 0 in every phase but the incompressible one, so the phase is tested too;
    // otherwise the turnaround test would pass for the compressible transfer.
    const bool current = index() == k && (phase_ == Phase::kCompressible ||
                                          phase_ == Phase::kIncompressible);
    const TransferFigures& f = figures_[k];
    if (!current && f.records == 0) continue;
    const int records = current ? replied_ : f.records;
    // Measured to the last reply and not to now, so time spent waiting for the next one does not
    // lower the rate. Without replies the span is 0 and no rate is shown.
    const int64_t span = current ? (reply_times_.empty() ? 0 : reply_times_.back() - phase_start_)
                                 : f.span_ms;
    TransferFigures so_far{records, span};
    if (!text.empty()) text += "; ";
    text += std::string(k == 0 ? "compressible " : "incompressible ") + std::to_string(records) +
            " of " + std::to_string(settings_.count) + " records";
    if (so_far.rate() > 0) {
      text += ", whole-transfer rate " +
              GroupedNumber(static_cast<int64_t>(so_far.rate() + 0.5)) + " bytes/s";
    }
  }
  if (phase_ == Phase::kTurnaround && !turnaround_failed_) {
    text += "; turnaround " + std::to_string(probe_) + " of " +
            std::to_string(settings_.probes) + " probes";
  }
  return text.empty() ? "nothing measured yet" : "measured so far: " + text;
}

void Sender::Fail(const std::string& why, int64_t now) {
  // The first cause is kept; later failures do not overwrite it.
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
  // Replies still in the buffer no longer matter, and the goodbye phase should look only at what
  // comes from now on.
  in_.Clear();
  junk_since_ = -1;
  StartBye(now);
}

double Sender::turnaround_ms() const {
  // An unfinished test also gives 0, because turn_end_ is still 0. Otherwise 100 probes in 1250 ms
  // give 12.5 ms.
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
  // Five gaps need six reply times; early in a transfer the rate is taken over however many there
  // are.
  const size_t n = std::min(reply_times_.size(), kRateRecords + 1);
  const int64_t first = n > 0 ? reply_times_[reply_times_.size() - n] : 0;
  // Two replies at different times are needed, or the division would be by zero; until then the
  // rate stays 0 and the time left stays -1. Six replies spanning 5165 ms give about 991 bytes/s,
  // and with five records to go about 5165 ms left.
  if (n >= 2 && reply_times_.back() > first) {
    p.rate = static_cast<double>(n - 1) * 1024.0 * 1000.0 /
             static_cast<double>(reply_times_.back() - first);
    p.left_ms = static_cast<int64_t>((p.total - p.done) * 1024.0 * 1000.0 / p.rate);
  }
  return p;
}

}  // namespace linktest
