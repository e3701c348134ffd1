// The terminal as a platform service: raw key input, output bytes, size,
// clock.  The real side works on the process's standard input and output;
// tests use a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tabview {

// The terminal's size in cells and, when it tells, in pixels (0 if not).
struct TerminalSize {
  int cols = 80, rows = 24;
  int pixel_width = 0, pixel_height = 0;
  bool operator==(const TerminalSize&) const = default;
};

class TerminalIo {
 public:
  virtual ~TerminalIo() = default;

  // True when standard output is a terminal.
  virtual bool OutputIsTerminal() const = 0;
  // True when keys can be read (standard input is a terminal).
  virtual bool HasKeyboard() const = 0;
  virtual TerminalSize Size() const = 0;
  virtual Status Write(std::string_view bytes) = 0;

  // Switches key input to raw (no echo, no line editing; Ctrl-C still
  // interrupts) and writes `enter`.  From then until Restore(), `leave` is
  // written and the input modes put back also when the process ends by a
  // signal or exit(); a stop (Ctrl-Z) leaves and a continue enters again.
  virtual Status Start(std::string_view enter, std::string_view leave) = 0;
  // Writes `leave` and puts the input modes back; nothing if not started.
  virtual void Restore() = 0;

  enum class ReadResult { kBytes, kTimeout, kResized, kNoInput };
  // Waits up to `timeout_ms` (-1: no limit) for key bytes, which are
  // appended to `bytes`.  kResized when the terminal changed size (or the
  // process was continued after a stop) meanwhile; kNoInput when the input
  // has ended or there is none.
  virtual ReadResult Read(int timeout_ms, std::string& bytes) = 0;

  // Milliseconds of a monotonic clock.
  virtual int64_t NowMs() = 0;
};

}  // namespace tabview
