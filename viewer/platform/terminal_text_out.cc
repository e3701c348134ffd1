/*
 * Write and EndLine ignore stream errors, so a caller learns of them only through Finish.
 */
#include "platform/terminal_text_out.h"

#include "text/cp437.h"

namespace tabview {

void TerminalTextOut::Write(std::string_view cp437) {
  const std::string text = base::Cp437ToUtf8(cp437);
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TerminalTextOut::EndLine() { std::fputc('\n', stream_); }

bool TerminalTextOut::Finish() {
  // ferror is sticky, so it also catches earlier failed writes that a successful last flush would
  // hide.
  return std::fflush(stream_) == 0 && !std::ferror(stream_);
}

}  // namespace tabview
