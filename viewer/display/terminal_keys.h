// Turns the bytes a terminal sends for key presses into keys.  Pure: it is
// fed bytes together with the time that passed since the previous call, so
// it is tested without a terminal.
//
// One key is: a character (UTF-8 sequences whole), an escape sequence of a
// function or cursor key (CSI, SS3, Alt+character), or a lone Escape, which
// is only known to be one when nothing follows it within kEscapeTimeoutMs.
// Terminal reports (APC, DCS, OSC, PM, SOS strings, such as the answer of a
// graphics protocol) are no key presses and are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabview {

struct Key {
  std::string bytes;  // as the terminal sent them
  bool operator==(const Key&) const = default;
};

class KeyParser {
 public:
  static constexpr int kEscapeTimeoutMs = 50;

  // Feeds `bytes` that arrived `elapsed_ms` after the previous call (empty
  // `bytes` just lets time pass).  Returns the keys completed, in order.
  std::vector<Key> Feed(std::string_view bytes, int elapsed_ms);

  // True while bytes wait for more input or for the time-out.
  bool pending() const { return !buffer_.empty(); }

  // Forgets any partly received key.
  void Reset() { buffer_.clear(); waited_ms_ = 0; }

 private:
  enum class Scan { kIncomplete, kKey, kDropped };
  // Looks at the start of buffer_; sets `length` to the bytes it takes.
  Scan ScanOne(size_t& length) const;
  // Moves the complete keys at the start of buffer_ to `keys`; with
  // `timed_out`, an incomplete rest becomes a key too.
  void Take(bool timed_out, std::vector<Key>& keys);

  std::string buffer_;
  int waited_ms_ = 0;  // time the oldest pending byte has waited
};

}  // namespace tabview
