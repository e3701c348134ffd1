// Turns the bytes a terminal sends for key presses into keys.  Pure: it is
// fed bytes together with the time that passed since the previous call, so
// it is tested without a terminal.
//
// One key is: a character (its whole UTF-8 sequence; a byte that is no
// UTF-8 is a key of its own kind), Alt and a character (Escape and the
// character), a cursor or function key's sequence (CSI, SS3, the Linux
// console's ESC [ [ x; named by keys/key_table.h), or the Escape key, which
// is only known to be one when nothing follows it within the caller's
// time-out.  A sequence that a byte of another kind breaks off, or the
// time-out ends, is a key too (kSequence, named kNone).  Terminal reports
// (APC, DCS, OSC, PM, SOS strings, such as the answer of a graphics
// protocol) are no key presses and are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key.h"

namespace keys {

class Parser {
 public:
  // Parameter and intermediate bytes a CSI takes before it is broken off.
  static constexpr size_t kMaxSequence = 64;

  // Bytes that wait `escape_timeout_ms` with nothing after them are taken
  // as they are: a lone Escape, a broken-off sequence.
  explicit Parser(int escape_timeout_ms) : timeout_ms_(escape_timeout_ms) {}

  // Feeds `bytes` that arrived `elapsed_ms` after the previous call (empty
  // `bytes` just lets time pass).  Returns the keys completed, in order.
  std::vector<Key> Feed(std::string_view bytes, int elapsed_ms);

  // True while bytes wait for more input or for the time-out.
  bool pending() const { return !buffer_.empty(); }
  // How long the waiting bytes may still wait (0 or more); -1 when none
  // wait.  The time-out counts from the last byte.
  int WaitLeftMs() const { return pending() ? timeout_ms_ - quiet_ms_ : -1; }
  int timeout_ms() const { return timeout_ms_; }

  // Forgets any partly received key.
  void Reset() { buffer_.clear(); quiet_ms_ = 0; }

 private:
  enum class Scan { kIncomplete, kKey, kDropped };
  // Looks at the start of buffer_: sets `key` and `length` (the bytes it
  // takes) unless the bytes are kIncomplete.
  Scan ScanOne(Key& key, size_t& length) const;
  // What incomplete bytes at the start of buffer_ are once the time-out
  // has passed.
  Scan EndAtTimeOut(Key& key, size_t& length) const;
  // Moves the complete keys at the start of buffer_ to `keys`; with
  // `timed_out`, an incomplete rest becomes keys too.
  void Take(bool timed_out, std::vector<Key>& keys);

  const int timeout_ms_;
  std::string buffer_;
  int quiet_ms_ = 0;  // since the last byte
};

}  // namespace keys
