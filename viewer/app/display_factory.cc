#include "app/display_factory.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/keyboard.h"
#include "display/mode_list.h"
#include "platform/png_display.h"
#include "platform/screen_module.h"
#include "platform/posix_keyboard.h"

namespace tabview {
namespace {

class TextOnlyDisplay : public Display {
 public:
  bool Offers(int16_t mode) const override { return mode == 0; }
  Status Show(const Framebuffer&, const std::string&) override { return Status::Ok(); }
  void WaitForKey(bool) override {}
  void LeaveGraphics() override {}
};

// True when a window or the terminal could show charts at all: without a
// desktop and with standard output not a terminal there is no need to load
// the displays.
bool ScreenPossible() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || isatty(STDOUT_FILENO) == 1;
}

}  // namespace

std::unique_ptr<Display> MakeTextOnlyDisplay() {
  return std::make_unique<TextOnlyDisplay>();
}

Status MakeDisplay(std::unique_ptr<Display>* display) {
  display->reset();
  const char* name = std::getenv("TABVIEW_DISPLAY");
  const std::string kind = name ? name : "";
  std::unique_ptr<Display> made;
  const ScreenDisplayEntries* screens = nullptr;
  if (kind.empty() || kind == "auto") {
    if (ScreenPossible()) {
      Status s = FindScreenDisplays(&screens);
      if (s.ok()) s = screens->automatic(&made);
      if (!s.ok()) return s;
    }
    if (!made) made = MakeTextOnlyDisplay();
  } else if (kind == "window" || kind == "terminal") {
    Status s = FindScreenDisplays(&screens);
    if (s.ok()) s = kind == "window" ? screens->window(&made) : screens->terminal(&made);
    if (!s.ok()) return s;
  } else if (kind == "text") {
    made = MakeTextOnlyDisplay();
  } else if (kind.rfind("png:", 0) == 0 && kind.size() > 4) {
    made = MakePngDisplay(kind.substr(4), MakeStdinKeyboard());
  } else {
    return Status(StatusCode::kInternal,
                  "TABVIEW_DISPLAY=" + kind +
                      ": no such display (known: auto, window, terminal, text, png:DIR)");
  }
  // TABVIEW_MODES, when set (even empty), narrows the modes offered.
  if (const char* list = std::getenv("TABVIEW_MODES")) {
    ModeSet modes;
    Status s = ParseModeList(list, &modes);
    if (!s.ok()) return s;
    made = RestrictModes(std::move(made), modes);
  }
  *display = std::move(made);
  return Status::Ok();
}

}  // namespace tabview
