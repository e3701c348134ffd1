#include "core/line_editor.h"

namespace tabview {

namespace {

constexpr unsigned char kEscape = 0x1B;

// Code point of a complete UTF-8 sequence of the length its lead byte gave;
// -1 for an overlong form or a surrogate.
long DecodeUtf8(const std::string& s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  long cp;
  long min;
  switch (s.size()) {
    case 2: cp = b(0) & 0x1F; min = 0x80; break;
    case 3: cp = b(0) & 0x0F; min = 0x800; break;
    default: cp = b(0) & 0x07; min = 0x10000; break;
  }
  for (size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (b(i) & 0x3F);
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

}  // namespace

void LineEditor::Reset() {
  line_.clear();
  characters_ = 0;
  pending_.clear();
  pending_need_ = 0;
  escape_ = Escape::kNone;
}

void LineEditor::Accept(const std::string& character, std::string* echo) {
  if (characters_ >= kMaxCharacters) {
    echo->push_back('\a');
    return;
  }
  line_ += character;
  ++characters_;
  echo->append(character);
}

bool LineEditor::Feed(unsigned char byte, std::string* echo) {
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kStart:
      if (byte == '[') { escape_ = Escape::kCsi; return false; }
      if (byte == 'O') { escape_ = Escape::kSs3; return false; }
      escape_ = Escape::kNone;  // a lone Escape: the byte counts on its own
      break;
    case Escape::kCsi:
      if (byte >= 0x40 && byte <= 0x7E) escape_ = Escape::kNone;
      if (byte >= 0x20) return false;
      escape_ = Escape::kNone;  // a control byte cuts the sequence short
      break;
    case Escape::kSs3:
      escape_ = Escape::kNone;
      if (byte >= 0x20) return false;
      break;
  }

  if (pending_need_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      pending_.push_back(static_cast<char>(byte));
      if (--pending_need_ > 0) return false;
      long cp = DecodeUtf8(pending_);
      std::string character;
      character.swap(pending_);
      if (cp >= 0xA0) Accept(character, echo);  // C1 controls are dropped
      return false;
    }
    pending_.clear();  // an incomplete character is dropped
    pending_need_ = 0;
  }

  if (byte == '\r' || byte == '\n') return true;
  if (byte == 0x08 || byte == 0x7F) {
    if (characters_ > 0) {
      size_t end = line_.size();
      while (end > 0 && (static_cast<unsigned char>(line_[end - 1]) & 0xC0) == 0x80) --end;
      line_.resize(end - 1);
      --characters_;
      echo->append("\b \b");
    }
    return false;
  }
  if (byte == kEscape) {
    escape_ = Escape::kStart;
    return false;
  }
  if (byte < 0x20) return false;
  if (byte < 0x80) {
    Accept(std::string(1, static_cast<char>(byte)), echo);
    return false;
  }
  size_t need = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2
              : (byte & 0xF8) == 0xF0 ? 3 : 0;
  if (need == 0) return false;  // a stray continuation or invalid lead byte
  pending_.assign(1, static_cast<char>(byte));
  pending_need_ = need;
  return false;
}

}  // namespace tabview
