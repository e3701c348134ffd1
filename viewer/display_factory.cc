/*
 * Turns an environment variable into a display object; the one kind built here accepts each
 * picture without drawing it and returns at once from a key wait.
 */
#include "display_factory.h"

#include <cstdlib>
#include <string>

namespace tabview {
namespace {

class TextOnlyDisplay : public Display {
 public:
  bool Offers(int16_t mode) const override { return mode == 0; }
  Status Show(const Framebuffer&, const std::string&) override { return Status::Ok(); }
  void WaitForKey(bool) override {}
  void LeaveGraphics() override {}
};

}  // namespace

std::unique_ptr<Display> MakeTextOnlyDisplay() {
  return std::make_unique<TextOnlyDisplay>();
}

Status MakeDisplay(std::unique_ptr<Display>* display) {
  // Emptied first, so the failing return below cannot hand back a display left from an earlier
  // call.
  display->reset();
  const char* name = std::getenv("TABVIEW_DISPLAY");
  const std::string kind = name ? name : "";
  if (kind.empty() || kind == "text") {
    *display = MakeTextOnlyDisplay();
    return Status::Ok();
  }
  return Status(StatusCode::kInternal,
                "TABVIEW_DISPLAY=" + kind + ": no such display (known: text)");
}

}  // namespace tabview
