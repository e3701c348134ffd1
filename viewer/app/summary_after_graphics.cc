/*
 * Passes display calls on to an inner display and remembers a successful Show, so that leaving
 * graphics then writes the stored summary to the text output.
 */
#include "app/summary_after_graphics.h"

#include <string_view>

namespace tabview {
namespace {

class SummaryAfterGraphics : public Display {
 public:
  SummaryAfterGraphics(std::unique_ptr<Display> inner, std::string summary, TextOut& text)
      : inner_(std::move(inner)), summary_(std::move(summary)), text_(text) {}
  // After an explicit LeaveGraphics, inner_ gets the call a second time, but the cleared shown_
  // stops a second printing.
  ~SummaryAfterGraphics() override { LeaveGraphics(); }

  bool Offers(int16_t mode) const override { return inner_->Offers(mode); }
  Status Show(const Framebuffer& screen, const std::string& name) override {
    Status s = inner_->Show(screen, name);
    if (s.ok()) shown_ = true;
    return s;
  }
  void WaitForKey(bool drain) override { inner_->WaitForKey(drain); }
  void LeaveGraphics() override {
    // Comes first, so that the lines are not written while the graphics screen is still up.
    inner_->LeaveGraphics();
    if (!shown_) return;
    // Another successful Show sets this again, and the next leave reprints the summary.
    shown_ = false;
    const std::string_view all = summary_;
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at);
      // "a\nb" gives the lines "a" and "b"; "a\n" gives just "a", with no empty line after it.
      if (end == std::string_view::npos) end = all.size();
      text_.WriteLine(all.substr(at, end - at));
      at = end + 1;
    }
  }

 private:
  std::unique_ptr<Display> inner_;
  std::string summary_;
  TextOut& text_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<Display> KeepSummaryOnTextScreen(std::unique_ptr<Display> inner,
                                                 std::string summary, TextOut& text) {
  return std::make_unique<SummaryAfterGraphics>(std::move(inner), std::move(summary), text);
}

}  // namespace tabview
