// Where the viewer's text goes: the text screen, or the character rows of a
// graphics screen.  Text is handed over as bytes of the PC character set
// (code page 437); each side decides how a byte is shown.  No byte reaches
// a terminal as a control character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabview {

class TextOut {
 public:
  virtual ~TextOut() = default;
  // Prints bytes at the current position; the position stays after them.
  virtual void Write(std::string_view cp437) = 0;
  // Ends the current line: the position goes to the start of the next row.
  virtual void EndLine() = 0;

  void WriteLine(std::string_view cp437) { Write(cp437); EndLine(); }
};

// Collects what is printed: every line ends in '\n'; bytes are kept as given.
class StringTextOut : public TextOut {
 public:
  void Write(std::string_view cp437) override { text_.append(cp437); }
  void EndLine() override { text_.push_back('\n'); }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Where bytes go as they are, for output that is no text screen: the "/J"
// document, the error lines.  Nothing is converted.
class ByteOut {
 public:
  virtual ~ByteOut() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Passes on what was written so far.
  virtual void Flush() {}

  ByteOut& operator<<(std::string_view bytes) {
    Write(bytes);
    return *this;
  }
  ByteOut& operator<<(char byte) {
    Write(std::string_view(&byte, 1));
    return *this;
  }
};

// Collects the bytes written.
class StringByteOut : public ByteOut {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// Holds what is printed, to be passed on later or dropped.
class HeldTextOut : public TextOut {
 public:
  void Write(std::string_view cp437) override { pieces_.push_back({std::string(cp437), false}); }
  void EndLine() override { pieces_.push_back({std::string(), true}); }
  // Prints on `to` what was held, as it was printed here.
  void PassOn(TextOut& to) const {
    for (const Piece& p : pieces_) p.end_line ? to.EndLine() : to.Write(p.text);
  }

 private:
  struct Piece {
    std::string text;
    bool end_line;
  };
  std::vector<Piece> pieces_;
};

}  // namespace tabview
