#include "app/display_factory.h"

#include <string>

#include "display/mode_list.h"
#include "platform/screen_module.h"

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
bool ScreenPossible(const DisplaySettings& settings) {
  return settings.NamesADesktop() || settings.output_is_terminal;
}

}  // namespace

std::unique_ptr<Display> MakeTextOnlyDisplay() {
  return std::make_unique<TextOnlyDisplay>();
}

Status MakeDisplay(const DisplaySettings& settings, const PictureWritten& written,
                   const DisplayNotice& notice, std::unique_ptr<Display>* display) {
  display->reset();
  const std::string& kind = settings.display;
  std::unique_ptr<Display> made;
  const ScreenDisplayEntries* screens = nullptr;
  if (kind.empty() || kind == "auto") {
    const std::string missing = ScreenPossible(settings) ? MissingScreenModule() : "";
    if (!missing.empty()) {
      // Without its package the summary alone, as with "/T".
      if (notice)
        notice("no window or terminal display without the package tabview-screens (" + missing +
               " is missing): the summary only");
      return Status::Ok();
    }
    if (ScreenPossible(settings)) {
      Status s = FindScreenDisplays(&screens);
      if (s.ok()) s = screens->automatic(settings, &made);
      if (!s.ok()) return s;
    }
    if (!made) made = MakeTextOnlyDisplay();
  } else if (kind == "window" || kind == "terminal") {
    Status s = FindScreenDisplays(&screens);
    if (s.ok())
      s = kind == "window" ? screens->window(settings, &made) : screens->terminal(settings, &made);
    if (!s.ok()) return s;
  } else if (kind == "text") {
    made = MakeTextOnlyDisplay();
  } else if (kind.rfind("png:", 0) == 0 && kind.size() > 4) {
    made = MakePngDisplay(kind.substr(4), written);
  } else if (kind == "png:") {
    return Status(StatusCode::kInternal,
                  "TABVIEW_DISPLAY=png: names no folder for the pictures (png:DIR)");
  } else {
    return Status(StatusCode::kInternal,
                  "TABVIEW_DISPLAY=" + kind +
                      ": no such display (known: auto, window, terminal, text, png:DIR)");
  }
  // TABVIEW_MODES, when set (even empty), narrows the modes offered.
  if (settings.modes) {
    ModeSet modes;
    Status s = ParseModeList(*settings.modes, &modes);
    if (!s.ok()) return s;
    made = RestrictModes(std::move(made), modes);
  }
  *display = std::move(made);
  return Status::Ok();
}

}  // namespace tabview
