#include "core/line_editor.h"

#include "text/utf8.h"

namespace tabview {

namespace {

constexpr unsigned char kEscape = 0x1B;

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
      const base::Utf8Char c = base::DecodeUtf8(pending_);
      std::string character;
      character.swap(pending_);
      // Overlong forms, surrogates and C1 controls are dropped.
      if (c.state == base::Utf8State::kValid && c.code_point >= 0xA0) Accept(character, echo);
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
