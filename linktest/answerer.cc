/*
 * Runs the receiving end of a link test as a state machine driven by bytes and time. Received
 * buffers what comes in and calls Work, which takes frames from in_ as the state allows; replies
 * gather in out_ until Sent removes them. The usual path is a hello, count_ compressible records,
 * as many incompressible ones, a turnaround request, its echo and the goodbye. Damage, a short
 * record or the echo's end leads to kLost, where only a goodbye still counts. WakeAt gives the
 * next deadline, measured from last_heard_, and Wake acts on those that have passed.
 */
#include "answerer.h"

#include <algorithm>

#include "checksum/crc32.h"

namespace linktest {

// A time-out of 60000 gives a gap of 10000 and an echo wait of 6000; 12000 gives the minimums,
// 5000 and 3000.
AnswererSettings AnswererTimes(int64_t timeout_ms) {
  AnswererSettings settings;
  settings.idle_timeout_ms = timeout_ms;
  settings.short_gap_ms = std::max<int64_t>(5000, timeout_ms / 6);
  settings.echo_idle_ms = std::max<int64_t>(3000, timeout_ms / 10);
  return settings;
}

Answerer::Answerer(const AnswererSettings& settings,
                   std::function<void(std::string)> note)
    : settings_(settings), note_(std::move(note)) {}

// Finished() holds only once out_ is empty, so the last reply still goes out after the session
// ends.
void Answerer::Sent(size_t count, int64_t) { out_.erase(0, count); }

int64_t Answerer::WakeAt() const {
  // No deadline runs before a hello is taken: the sender may start at any later time.
  if (finished_ || state_ == State::kHello || last_heard_ < 0) return kNever;
  int64_t at = last_heard_ + settings_.idle_timeout_ms;
  // The short gap applies only while part of a record is held. By default, a last byte at 1000 in
  // mid-record gives 6000, not 31000; between records the idle time-out alone counts.
  if (state_ == State::kRecords && in_.size() > 0) {
    at = std::min(at, last_heard_ + settings_.short_gap_ms);
  }
  if (state_ == State::kEcho) at = std::min(at, last_heard_ + settings_.echo_idle_ms);
  return at;
}

void Answerer::Wake(int64_t now) {
  if (finished_ || last_heard_ < 0) return;
  if (state_ == State::kEcho && now >= last_heard_ + settings_.echo_idle_ms) {
    state_ = State::kLost;  // the sender gave the test up; its goodbye follows
    note_("The turnaround test stopped after " + std::to_string(echoes_) + " probes.");
  }
  // Comes before the idle check, so that a broken-off record is answered even when both deadlines
  // have passed.
  if (state_ == State::kRecords && in_.size() > 0 &&
      now >= last_heard_ + settings_.short_gap_ms) {
    ReplyShort(now);
  }
  if (now >= last_heard_ + settings_.idle_timeout_ms) {
    Finish("nothing came from the sender for " +
           std::to_string(settings_.idle_timeout_ms / 1000) + " s");
  }
}

void Answerer::Received(std::string_view bytes, int64_t now) {
  if (finished_) return;
  last_heard_ = now;
  if (state_ == State::kEcho) {
    // Bytes beyond the last probe belong to the next frame. With 10 probes, 8 of them echoed, 5
    // new bytes are split: 2 go back and 3 go to in_.
    const size_t take = std::min(bytes.size(), static_cast<size_t>(probes_ - echoes_));
    out_.append(bytes.substr(0, take));
    echoes_ += static_cast<int>(take);
    bytes.remove_prefix(take);
    if (echoes_ == probes_) {
      note_("Turnaround test: " + std::to_string(echoes_) + " probes returned.");
      state_ = State::kLost;  // only the goodbye is left
    }
  }
  in_.Append(bytes);
  Work(now);
}

// records_ counts both transfers together. With count_ 5, a records_ of 4 means compressible
// record 5 is next, and 5 means incompressible record 1.
Transfer Answerer::ExpectedTransfer() const {
  return records_ < count_ ? Transfer::kCompressible : Transfer::kIncompressible;
}

int Answerer::ExpectedNumber() const {
  return records_ < count_ ? records_ + 1 : records_ - count_ + 1;
}

void Answerer::Finish(const std::string& failure) {
  finished_ = true;
  failure_ = failure;
}

// Takes bytes from in_ only when a whole goodbye decodes at its head, so after false the caller
// can read the same bytes as another frame. The outcome goes back in the confirmation; 0 means
// complete.
bool Answerer::TakeBye(int64_t) {
  const std::string_view held = in_.view();
  if (held.size() < 7 || held[0] != kSyn || held[1] != static_cast<char>(FrameType::kBye)) {
    return false;
  }
  const auto outcome = DecodeByteField(held.substr(0, 7));
  if (!outcome) return false;
  in_.Take(7);
  out_ += EncodeBye(FrameType::kByed, *outcome);
  if (*outcome == 0) {
    note_("The sender ended the run: complete.");
    Finish("");
  } else {
    Finish("the sender ended the run early: the link failed the test, or the sender was stopped");
  }
  return true;
}

// Handles as many frames as are buffered. An incomplete one stays in in_ until Received brings the
// rest.
void Answerer::Work(int64_t now) {
  while (!finished_) {
    if (state_ == State::kHello || state_ == State::kLost) {
      const auto frame = in_.Hunt();
      if (!frame) return;
      const FrameType type = static_cast<FrameType>(frame->at(1));
      if (type == FrameType::kBye) {
        // Hunt has already taken the frame out, while TakeBye reads from in_, so it is put back
        // alone; bytes after it are dropped.
        in_.Clear();
        in_.Append(*frame);
        TakeBye(now);
        return;
      }
      if (type != FrameType::kHello || state_ != State::kHello) continue;
      if (!TakeHello(*DecodeHello(*frame))) return;
      continue;
    }
    // The goodbye is looked for ahead of the state's own frame, since the sender may break off at
    // any point.
    if (in_.size() == 0 || TakeBye(now)) return;
    // Before the first record a hello may still come: sent again before
    // ours reached the sender, or the sender's own after an earlier
    // sender's hello was left in the line.  The latest one counts.
    if (in_.size() >= 2 && in_.view()[0] == kSyn &&
        in_.view()[1] == static_cast<char>(FrameType::kHello) && records_ == 0) {
      if (in_.size() < 14) return;
      const std::string frame = in_.Take(14);
      if (auto hello = DecodeHello(frame)) {
        if (!TakeHello(*hello)) return;
        continue;
      }
      // A damaged hello leaves the session out of step, so the loop goes on hunting for the
      // goodbye.
      state_ = State::kLost;
      continue;
    }
    if (state_ == State::kRecords) {
      if (in_.size() < static_cast<size_t>(FrameLength('R'))) return;
      TakeRecord(now);
      continue;
    }
    if (state_ == State::kTurn) {
      if (in_.size() < 7) return;
      const std::string frame = in_.Take(7);
      const auto probes = DecodeByteField(frame);
      if (!probes || frame[1] != static_cast<char>(FrameType::kTurn)) {
        note_("A damaged turnaround request came.");
        state_ = State::kLost;
        continue;
      }
      out_ += EncodeTurn(FrameType::kTurned, *probes);
      probes_ = *probes;
      echoes_ = 0;
      // A request for no probes is confirmed too, but skips the echo.
      state_ = probes_ > 0 ? State::kEcho : State::kLost;
      note_("Turnaround test: echoing " + std::to_string(probes_) + " probes.");
      if (in_.size() > 0) {  // probes that came with the request
        // Take empties in_ first, since Received appends whatever it does not echo. The nested
        // Work cannot come back here, as the state is no longer kTurn.
        const std::string rest = in_.Take(in_.size());
        Received(rest, now);
      }
      return;
    }
    return;  // kEcho: bytes are echoed as they come
  }
}

// Answers the sender's `hello` with its own settings and takes them: the
// latest hello wins.  False when the session is over (another protocol
// version).  A hello of our own role (looped back) is passed over.
bool Answerer::TakeHello(const Hello& hello) {
  if (hello.role != 'S') return true;
  Hello mine = hello;
  mine.role = 'A';
  // Queued before the version check, so that a sender with another version still gets an answer.
  out_ += EncodeHello(mine);
  if (hello.version != kProtocolVersion) {
    Finish("the sender speaks protocol version " + std::to_string(hello.version) +
           ", this end version " + std::to_string(kProtocolVersion));
    return false;
  }
  // A repeated hello with the same settings restarts the count without a second note.
  const bool changed = state_ == State::kHello || hello.count != count_ || hello.seed != seed_;
  count_ = hello.count;
  seed_ = hello.seed;
  greeted_ = true;
  records_ = 0;
  // With no records to expect, the turnaround request comes next.
  state_ = count_ > 0 ? State::kRecords : State::kTurn;
  if (changed) {
    note_("The sender is here: " + std::to_string(count_) + " records per transfer, seed " +
          std::to_string(hello.seed) + ".");
  }
  return true;
}

void Answerer::TakeRecord(int64_t) {
  const std::string frame = in_.Take(static_cast<size_t>(FrameLength('R')));
  // Both are read before records_ moves on. The reply names the record that was due, as the
  // numbers in a damaged frame may be wrong.
  const Transfer expected_transfer = ExpectedTransfer();
  const int expected_number = ExpectedNumber();
  Reply reply;
  reply.transfer = expected_transfer;
  reply.number = static_cast<uint16_t>(expected_number);
  reply.received = static_cast<uint16_t>(frame.size());
  reply.payload_crc = base::Crc32(std::string_view(frame).substr(5, kRecordPayload));
  Transfer transfer;
  uint16_t number;
  // The order matters: transfer and number are compared only once DecodeRecord has succeeded, as
  // they have no value before.
  const bool intact = DecodeRecord(frame, &transfer, &number).has_value() &&
                      transfer == expected_transfer && number == expected_number;
  reply.verdict = intact ? kVerdictIntact : kVerdictDamaged;
  out_ += EncodeReply(reply);
  ++records_;
  if (!intact) {
    note_("Record " + std::to_string(expected_number) + " (" +
          (expected_transfer == Transfer::kCompressible ? "compressible" : "incompressible") +
          ") arrived damaged.");
    state_ = State::kLost;
    return;
  }
  // With count_ 5, the tenth intact record ends the second transfer.
  if (records_ == 2 * count_) state_ = State::kTurn;
}

// Reports a record that stopped part-way: 105 bytes held give received 105 and a checksum over the
// 100 after the first five. With five or fewer the checksum is 0.
void Answerer::ReplyShort(int64_t) {
  Reply reply;
  reply.transfer = ExpectedTransfer();
  reply.number = static_cast<uint16_t>(ExpectedNumber());
  reply.verdict = kVerdictShort;
  reply.received = static_cast<uint16_t>(in_.size());
  const std::string_view held = in_.view();
  reply.payload_crc = held.size() > 5 ? base::Crc32(held.substr(5)) : 0;
  out_ += EncodeReply(reply);
  note_("Record " + std::to_string(reply.number) + " stopped after " +
        std::to_string(reply.received) + " bytes.");
  // Dropped so that late bytes of this record are not joined to it; in kLost they are only
  // searched for a goodbye.
  in_.Clear();
  state_ = State::kLost;
}

}  // namespace linktest
