// A scripted terminal with a virtual clock: input events arrive at given
// times, output is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/terminal_io.h"

namespace tabview {

class FakeTerminal : public TerminalIo {
 public:
  struct Event {
    int64_t at_ms;
    std::string bytes;       // key bytes, or empty for a size change
    TerminalSize new_size{};  // for a size change
  };

  bool output_is_terminal = true;
  bool has_keyboard = true;
  TerminalSize size;
  std::string written;          // everything written, including enter/leave
  std::vector<size_t> draws;    // offsets in `written` where each Write began
  int starts = 0, restores = 0;
  int64_t now = 0;

  void KeysAt(int64_t at_ms, std::string bytes) { events_.push_back({at_ms, std::move(bytes), {}}); }
  void ResizeAt(int64_t at_ms, TerminalSize s) { events_.push_back({at_ms, "", s}); }

  bool OutputIsTerminal() const override { return output_is_terminal; }
  bool HasKeyboard() const override { return has_keyboard; }
  TerminalSize Size() const override { return size; }
  Status Write(std::string_view bytes) override;
  Status Start(std::string_view enter, std::string_view leave) override;
  void Restore() override;
  ReadResult Read(int timeout_ms, std::string& bytes) override;
  int64_t NowMs() override { return now; }

 private:
  std::deque<Event> events_;
  bool started_ = false;
  std::string leave_;
};

}  // namespace tabview
