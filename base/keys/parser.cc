/*
 * Splits the bytes of a terminal into keys, whatever pieces they come in. Feed adds the bytes to
 * buffer_, and Take cuts whole keys or dropped reports off its front, asking ScanOne each time for
 * the next one. An unfinished start stays in buffer_ and is scanned again from its first byte when
 * more arrives. Once it has waited for the timeout, EndAtTimeOut settles what it was.
 */
#include "keys/parser.h"

#include <algorithm>

#include "keys/key_table.h"
#include "text/utf8.h"

namespace keys {
namespace {

constexpr char kEsc = '\x1b';

bool IsStringIntroducer(char c) {
  return c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X';
}

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }
bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

Key Sequence(std::string_view bytes, Named named = {}) {
  return Key{Kind::kSequence, std::string(bytes), 0, named.name, named.modifiers};
}

}  // namespace

// Needs a buffer that is not empty. Sets length unless the answer is kIncomplete; key is set for
// kKey only.
Parser::Scan Parser::ScanOne(Key& key, size_t& length) const {
  const std::string_view b = buffer_;
  if (b[0] != kEsc) {
    const base::Utf8Char step = base::DecodeUtf8(b);
    if (step.state == base::Utf8State::kIncomplete) return Scan::kIncomplete;
    length = step.state == base::Utf8State::kValid ? step.length : base::Utf8RefusedLength(b);
    key = step.state == base::Utf8State::kValid
              ? Key{Kind::kCharacter, std::string(b.substr(0, length)), step.code_point}
              : Key{Kind::kInvalid, std::string(b.substr(0, length))};
    return Scan::kKey;
  }
  if (b.size() < 2) return Scan::kIncomplete;
  const char second = b[1];
  if (second == '[') {
    if (b.size() < 3) return Scan::kIncomplete;
    if (b[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A
      if (b.size() < 4) return Scan::kIncomplete;
      length = IsPrintable(b[3]) ? 4 : 3;
      key = Sequence(b.substr(0, length), length == 4 ? ConsoleKey(b[3]) : Named{});
      return Scan::kKey;
    }
    // CSI: parameter and intermediate bytes, one final byte.
    for (size_t i = 2; i < b.size(); ++i) {
      if (IsFinal(b[i])) {
        length = i + 1;
        key = Sequence(b.substr(0, length), CsiKey(b.substr(2, i - 2), b[i]));
        return Scan::kKey;
      }
      // The byte that breaks the sequence is not taken: in ESC [ 1 ESC the key is ESC [ 1, and the
      // second ESC starts the next one.
      if (!IsPrintable(b[i]) || i - 2 >= kMaxSequence) {  // broken off
        length = i;
        key = Sequence(b.substr(0, length));
        return Scan::kKey;
      }
    }
    return Scan::kIncomplete;
  }
  if (second == 'O') {  // SS3: one more byte
    if (b.size() < 3) return Scan::kIncomplete;
    length = IsPrintable(b[2]) ? 3 : 2;
    key = Sequence(b.substr(0, length), length == 3 ? Ss3Key(b[2]) : Named{});
    return Scan::kKey;
  }
  if (IsStringIntroducer(second)) {  // a report, ended by BEL or ST
    for (size_t i = 2; i < b.size(); ++i) {
      if (b[i] == '\a') { length = i + 1; return Scan::kDropped; }
      // If ESC is the last byte so far, the loop ends and the report waits for the backslash.
      if (b[i] == kEsc && i + 1 < b.size() && b[i + 1] == '\\') {
        length = i + 2;
        return Scan::kDropped;
      }
    }
    return Scan::kIncomplete;
  }
  if (second != kEsc) {  // Alt and a character
    const base::Utf8Char step = base::DecodeUtf8(b.substr(1));
    if (step.state == base::Utf8State::kIncomplete) return Scan::kIncomplete;
    if (step.state == base::Utf8State::kValid) {
      length = 1 + step.length;
      key = Key{Kind::kCharacter, std::string(b.substr(0, length)), step.code_point, Name::kNone, kAlt};
      return Scan::kKey;
    }
  }
  // Escape on its own: another Escape or no character follows.
  length = 1;
  key = Key{Kind::kEscape, std::string(1, kEsc)};
  return Scan::kKey;
}

// Called only after ScanOne found the front incomplete, so the whole buffer is one broken-off
// item, except after a lone Escape.
Parser::Scan Parser::EndAtTimeOut(Key& key, size_t& length) const {
  const std::string_view b = buffer_;
  length = b.size();
  if (b[0] != kEsc) {  // part of a character
    key = Key{Kind::kInvalid, buffer_};
    return Scan::kKey;
  }
  if (b.size() > 1 && (b[1] == '[' || b[1] == 'O')) {
    key = Sequence(b);
    return Scan::kKey;
  }
  if (b.size() > 1 && IsStringIntroducer(b[1])) return Scan::kDropped;
  // A lone Escape; part of a character after it comes next.
  length = 1;
  key = Key{Kind::kEscape, std::string(1, kEsc)};
  return Scan::kKey;
}

// With timed_out set it runs until the buffer is empty. Each pass must cut off at least one byte,
// or the loop would not end.
void Parser::Take(bool timed_out, std::vector<Key>& keys) {
  while (!buffer_.empty()) {
    Key key;
    size_t length = 0;
    Scan scan = ScanOne(key, length);
    if (scan == Scan::kIncomplete) {
      if (!timed_out) return;
      scan = EndAtTimeOut(key, length);
    }
    if (scan == Scan::kKey) keys.push_back(std::move(key));
    buffer_.erase(0, length);
  }
}

std::vector<Key> Parser::Feed(std::string_view bytes, int elapsed_ms) {
  std::vector<Key> keys;
  if (!buffer_.empty() && elapsed_ms > 0) {
    // Both limits keep the sum from overflowing on a long wait. With a timeout of 50, waits of 30
    // and 30 give 30, then 50, and the buffer is settled.
    quiet_ms_ = std::min(timeout_ms_, quiet_ms_ + std::min(elapsed_ms, timeout_ms_));
    // Done before the new bytes are added, so that a '[' arriving late does not join an old ESC.
    if (quiet_ms_ >= timeout_ms_) Take(true, keys);
  }
  if (!bytes.empty()) {
    quiet_ms_ = 0;
    buffer_.append(bytes);
    Take(false, keys);
  }
  if (buffer_.empty()) quiet_ms_ = 0;
  return keys;
}

}  // namespace keys
