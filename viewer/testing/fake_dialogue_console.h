// A DialogueConsole that plays typed lines from a script and keeps a
// transcript of the screen: printed text, each answer followed by a line
// end, "<clear>" where the screen was cleared and "<discard>" where waiting
// keys were dropped.  When the script runs out the input has ended.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/dialogue_console.h"

namespace tabview {

class FakeDialogueConsole : public DialogueConsole {
 public:
  explicit FakeDialogueConsole(std::vector<std::string> lines)
      : lines_(lines.begin(), lines.end()) {}

  void ClearScreen() override { transcript_ += "<clear>"; }
  void DiscardWaitingKeys() override { transcript_ += "<discard>"; }
  void Write(std::string_view text) override { transcript_.append(text); }
  void EndLine() override { transcript_ += '\n'; }
  Status ReadLine(std::string* line) override {
    line->clear();
    if (lines_.empty()) return Status(StatusCode::kNoInput, "the input ended");
    *line = lines_.front();
    lines_.pop_front();
    transcript_ += *line + "\n";
    return Status::Ok();
  }

  const std::string& transcript() const { return transcript_; }
  size_t unread() const { return lines_.size(); }

 private:
  std::deque<std::string> lines_;
  std::string transcript_;
};

}  // namespace tabview
