// The text screen of a terminal: bytes of code page 437 go out as UTF-8
// glyphs, lines end in '\n'.
#pragma once

#include <cstdio>
#include <string>

#include "core/text_out.h"

namespace tabview {

class TerminalTextOut : public TextOut {
 public:
  explicit TerminalTextOut(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view cp437) override;
  void EndLine() override;
  // Flushes the stream; false when anything written was lost.
  bool Finish();

 private:
  std::FILE* stream_;
};

}  // namespace tabview
