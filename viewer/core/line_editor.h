// Builds one typed line from the bytes a keyboard sends, as a terminal in
// non-canonical mode delivers them.  Pure: the caller reads the bytes and
// writes the echo.
#pragma once

#include <cstddef>
#include <string>

namespace tabview {

class LineEditor {
 public:
  // Longest line, in characters (not bytes).
  static constexpr size_t kMaxCharacters = 255;

  // Takes one byte.  Returns true when it ends the line (carriage return or
  // line feed; see line()).  `echo` gets what the screen should show for it:
  // the UTF-8 bytes of an accepted character, "\b \b" for a removed one, the
  // bell for a character beyond the limit, nothing for an ignored byte.
  //
  // Backspace (0x08) and Delete (0x7F) remove the last character, all of its
  // bytes.  Other control characters, C1 controls, the keys' escape
  // sequences (ESC [ ... and ESC O x) and bytes that are no valid UTF-8 are
  // ignored.
  bool Feed(unsigned char byte, std::string* echo);

  // The line so far: UTF-8, never a control character.
  const std::string& line() const { return line_; }
  size_t characters() const { return characters_; }

  // Starts a new, empty line.
  void Reset();

 private:
  enum class Escape { kNone, kStart, kCsi, kSs3 };

  void Accept(const std::string& character, std::string* echo);

  std::string line_;
  size_t characters_ = 0;
  std::string pending_;   // bytes of a UTF-8 character still incomplete
  size_t pending_need_ = 0;
  Escape escape_ = Escape::kNone;
};

}  // namespace tabview
