// KELDRO's keys from the bytes a terminal sends: pure, fed bytes and the
// time that passed, no I/O.  A lone Escape is the Escape key once no byte
// followed it for kSequenceGapMs; a cursor or function key (Escape and "["
// or "O" with more bytes, the Linux console's F1 to F5 as Escape, "[[" and
// a letter) is one other key, kOtherKey.
#pragma once

#include <deque>
#include <string_view>

namespace keldro {

inline constexpr int kEscapeKey = 27;
inline constexpr int kOtherKey = 0;

class KeyParser {
 public:
  // A terminal sends a key's whole sequence at once: a gap this long ends
  // one.
  static constexpr int kSequenceGapMs = 30;
  // Parameter bytes of a sequence looked at before it counts as ended.
  static constexpr int kMaxParameters = 16;

  // Bytes that came together (no time between them).
  void Feed(std::string_view bytes);
  // `ms` passed since the last Feed or Elapse without a byte; may end a
  // sequence that waits for its next byte.
  void Elapse(int ms);

  // True when a whole key is ready.
  bool HasKey() const { return !keys_.empty(); }
  // The oldest ready key (its character code, 27 for Escape, kOtherKey for
  // a sequence), or -1 when none is ready.
  int TakeKey();
  // True while a sequence waits for its next byte.
  bool InSequence() const { return state_ != State::kIdle; }
  // How long a sequence may still wait for its next byte (0 or more);
  // -1 when none waits.
  int GapLeftMs() const;

 private:
  enum class State { kIdle, kEscape, kCsi, kSs3, kConsoleKey };

  void FeedByte(unsigned char byte);
  void End(int key);

  State state_ = State::kIdle;
  int parameters_ = 0;  // bytes after "ESC [" so far
  int quiet_ms_ = 0;    // since the last byte
  std::deque<int> keys_;
};

}  // namespace keldro
