// Builds one typed line from the bytes a keyboard sends, as a terminal in
// non-canonical mode delivers them.  Pure: the caller reads the bytes, tells
// how much time passed between them and writes the echo.
#pragma once

#include <cstddef>
#include <string>

#include "keys/key.h"
#include "keys/parser.h"

namespace tabview {

class LineEditor {
 public:
  // Longest line, in characters (not bytes).
  static constexpr size_t kMaxCharacters = 255;
  // A lone Escape is told from a key's sequence by this time-out.
  static constexpr int kEscapeTimeoutMs = 50;

  // Takes one byte that came `elapsed_ms` after the previous one.  Returns
  // true when it ends the line (carriage return or line feed; see line()).
  // `echo` gets what the screen should show for it: the UTF-8 bytes of an
  // accepted character, "\b \b" for a removed one, the bell for a character
  // beyond the limit, nothing for an ignored byte.
  //
  // Bytes are taken as keys (keys/parser.h).  Backspace (0x08) and Delete
  // (0x7F) remove the last character, all of its bytes.  Alt and a
  // character is that character.  Other control characters, C1 controls,
  // the Escape key, cursor and function keys (whole) and bytes that are no
  // valid UTF-8 are ignored.
  bool Feed(unsigned char byte, int elapsed_ms, std::string* echo);

  // The line so far: UTF-8, never a control character.
  const std::string& line() const { return line_; }
  size_t characters() const { return characters_; }

  // Starts a new, empty line.
  void Reset();

 private:
  // Edits the line by one key; returns true when it ends the line.
  bool Edit(const keys::Key& key, std::string* echo);
  void Accept(std::string_view character, std::string* echo);

  std::string line_;
  size_t characters_ = 0;
  keys::Parser keys_{kEscapeTimeoutMs};
};

}  // namespace tabview
