#include "key_parser.h"

#include <algorithm>

namespace keldro {

void KeyParser::Feed(std::string_view bytes) {
  for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

void KeyParser::End(int key) {
  keys_.push_back(key);
  state_ = State::kIdle;
  parameters_ = 0;
}

void KeyParser::FeedByte(unsigned char byte) {
  quiet_ms_ = 0;
  switch (state_) {
    case State::kIdle:
      if (byte == kEscapeKey) {
        state_ = State::kEscape;
      } else {
        keys_.push_back(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else {
        // Escape on its own, then a key of its own.
        End(kEscapeKey);
        FeedByte(byte);
      }
      return;
    case State::kCsi:
      if (parameters_ == 0 && byte == '[') {
        state_ = State::kConsoleKey;  // "ESC [ [" and one letter
      } else if (byte >= 0x40 && byte <= 0x7E) {
        End(kOtherKey);  // the final byte
      } else if (++parameters_ >= kMaxParameters) {
        End(kOtherKey);
      }
      return;
    case State::kSs3:
    case State::kConsoleKey:
      End(kOtherKey);
      return;
  }
}

void KeyParser::Elapse(int ms) {
  if (state_ == State::kIdle || ms <= 0) return;
  quiet_ms_ = std::min(quiet_ms_ + ms, kSequenceGapMs);
  if (quiet_ms_ < kSequenceGapMs) return;
  End(state_ == State::kEscape ? kEscapeKey : kOtherKey);
}

int KeyParser::TakeKey() {
  if (keys_.empty()) return -1;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyParser::GapLeftMs() const {
  return state_ == State::kIdle ? -1 : kSequenceGapMs - quiet_ms_;
}

}  // namespace keldro
