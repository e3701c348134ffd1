/*
 * Turns typed bytes into an edited line and the echo the screen should show. Feed hands each byte
 * to the key parser, Edit applies every key that this completes, and Accept appends a character
 * while there is room. The character count is kept beside the text and must change with it,
 * because one character can take several bytes.
 */
#include "core/line_editor.h"

namespace tabview {

void LineEditor::Reset() {
  line_.clear();
  characters_ = 0;
  // Drops a half-received key too; otherwise its remaining bytes would be read as part of the new
  // line.
  keys_.Reset();
}

void LineEditor::Accept(std::string_view character, std::string* echo) {
  if (characters_ >= kMaxCharacters) {
    echo->push_back('\a');
    return;
  }
  line_ += character;
  ++characters_;
  echo->append(character);
}

bool LineEditor::Edit(const keys::Key& key, std::string* echo) {
  if (key.kind != keys::Kind::kCharacter) return false;  // no character typed
  const char32_t c = key.character;
  if (c == '\r' || c == '\n') return true;
  if (c == 0x08 || c == 0x7F) {
    if (characters_ > 0) {
      // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For "a" followed by
      // C3 A9, `end` goes from 3 to 2, and resize(1) leaves "a".
      size_t end = line_.size();
      while (end > 0 && (static_cast<unsigned char>(line_[end - 1]) & 0xC0) == 0x80) --end;
      line_.resize(end - 1);
      --characters_;
      echo->append("\b \b");
    }
    return false;
  }
  if (c < 0x20 || (c >= 0x80 && c < 0xA0)) return false;  // control characters
  Accept(key.text(), echo);
  return false;
}

bool LineEditor::Feed(unsigned char byte, int elapsed_ms, std::string* echo) {
  const char b = static_cast<char>(byte);
  // The key that ends the line is the last one a byte completes.
  for (const keys::Key& key : keys_.Feed(std::string_view(&b, 1), elapsed_ms))
    if (Edit(key, echo)) return true;
  return false;
}

}  // namespace tabview
