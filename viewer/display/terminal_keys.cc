#include "display/terminal_keys.h"

namespace tabview {
namespace {

constexpr char kEsc = '\x1b';

bool IsStringIntroducer(char c) {
  return c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X';
}

// Bytes a UTF-8 sequence with this lead byte takes; 1 for anything else.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

KeyParser::Scan KeyParser::ScanOne(size_t& length) const {
  const std::string& b = buffer_;
  if (b[0] != kEsc) {
    size_t n = Utf8Length(static_cast<unsigned char>(b[0]));
    for (size_t i = 1; i < n; ++i) {
      if (i >= b.size()) return Scan::kIncomplete;
      if ((static_cast<unsigned char>(b[i]) & 0xC0) != 0x80) { n = i; break; }
    }
    length = n;
    return Scan::kKey;
  }
  if (b.size() < 2) return Scan::kIncomplete;
  char second = b[1];
  if (second == '[') {  // CSI: parameters, intermediates, one final byte
    size_t i = 2;
    if (i < b.size() && b[i] == '[') {  // Linux console F1..F5: ESC [ [ A
      if (i + 1 >= b.size()) return Scan::kIncomplete;
      length = i + 2;
      return Scan::kKey;
    }
    for (; i < b.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(b[i]);
      if (c >= 0x40 && c <= 0x7E) { length = i + 1; return Scan::kKey; }
      if (c < 0x20 || c > 0x7E) { length = i; return Scan::kKey; }  // broken off
    }
    return Scan::kIncomplete;
  }
  if (second == 'O') {  // SS3: one more byte
    if (b.size() < 3) return Scan::kIncomplete;
    length = 3;
    return Scan::kKey;
  }
  if (IsStringIntroducer(second)) {  // a report, ended by ST or BEL
    for (size_t i = 2; i < b.size(); ++i) {
      if (b[i] == '\a') { length = i + 1; return Scan::kDropped; }
      if (b[i] == kEsc && i + 1 < b.size() && b[i + 1] == '\\') {
        length = i + 2;
        return Scan::kDropped;
      }
    }
    return Scan::kIncomplete;
  }
  if (second == kEsc) {  // the first Escape stands alone
    length = 1;
    return Scan::kKey;
  }
  // Alt + character: Escape and the character's whole UTF-8 sequence.
  size_t n = Utf8Length(static_cast<unsigned char>(second));
  if (b.size() < 1 + n) return Scan::kIncomplete;
  length = 1 + n;
  return Scan::kKey;
}

void KeyParser::Take(bool timed_out, std::vector<Key>& keys) {
  while (!buffer_.empty()) {
    size_t length = 0;
    Scan scan = ScanOne(length);
    if (scan == Scan::kIncomplete) {
      if (!timed_out) return;
      // Nothing more came in time: a lone Escape, or the bytes so far as
      // one key; a report broken off is dropped.
      bool report = buffer_[0] == kEsc && buffer_.size() > 1 && IsStringIntroducer(buffer_[1]);
      if (!report) keys.push_back(Key{buffer_});
      buffer_.clear();
      return;
    }
    if (scan == Scan::kKey) keys.push_back(Key{buffer_.substr(0, length)});
    buffer_.erase(0, length);
  }
}

std::vector<Key> KeyParser::Feed(std::string_view bytes, int elapsed_ms) {
  std::vector<Key> keys;
  if (!buffer_.empty()) {
    waited_ms_ += elapsed_ms;
    if (waited_ms_ >= kEscapeTimeoutMs) Take(true, keys);
  }
  if (buffer_.empty()) waited_ms_ = 0;
  buffer_.append(bytes);
  size_t before = buffer_.size();
  Take(false, keys);
  // Bytes left over from this call's input have not waited yet.
  if (buffer_.size() < before && buffer_.size() <= bytes.size()) waited_ms_ = 0;
  return keys;
}

}  // namespace tabview
