// The text screen of a terminal: bytes of code page 437 go out as UTF-8
// glyphs, lines end in '\n'; and plain bytes to a C stream.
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

// Bytes to a C stream (standard output or error) as they are.  The C
// streams, not the C++ ones: those would set up the C++ locale, a good part
// of a short run's time, for nothing.
class FileByteOut : public ByteOut {
 public:
  explicit FileByteOut(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
  }
  void Flush() override { std::fflush(stream_); }

 private:
  std::FILE* stream_;
};

}  // namespace tabview
