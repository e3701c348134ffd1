// KELDRO's keys from the bytes a terminal sends: pure, fed bytes and the
// time that passed, no I/O.  The shared key parser (keys/parser.h) with
// KELDRO's time-out cuts the bytes into keys; KELDRO's meaning of them:
// the Escape key is kEscapeKey once no byte followed it for
// kSequenceGapMs; a cursor or function key (its whole sequence, the Linux
// console's F1 to F5 as Escape, "[[" and a letter included) is one other
// key, kOtherKey; Alt and a character is Escape and that character; every
// other byte is a key of its own, its code.
#pragma once

#include <deque>
#include <string_view>

#include "keys/parser.h"

namespace keldro {

inline constexpr int kEscapeKey = 27;
inline constexpr int kOtherKey = 0;

class KeyParser {
 public:
  // A terminal sends a key's whole sequence at once: a gap this long ends
  // one.
  static constexpr int kSequenceGapMs = 30;

  // Bytes that came together (no time between them).
  void Feed(std::string_view bytes) { Add(keys_.Feed(bytes, 0)); }
  // `ms` passed since the last Feed or Elapse without a byte; may end a
  // sequence that waits for its next byte.
  void Elapse(int ms) { Add(keys_.Feed("", ms)); }

  // True when a whole key is ready.
  bool HasKey() const { return !ready_.empty(); }
  // The oldest ready key (its character code, 27 for Escape, kOtherKey for
  // a sequence), or -1 when none is ready.
  int TakeKey();
  // True while a sequence waits for its next byte.
  bool InSequence() const { return keys_.pending(); }
  // How long a sequence may still wait for its next byte (0 or more);
  // -1 when none waits.
  int GapLeftMs() const { return keys_.WaitLeftMs(); }

 private:
  void Add(const std::vector<keys::Key>& keys);

  keys::Parser keys_{kSequenceGapMs};
  std::deque<int> ready_;
};

}  // namespace keldro
