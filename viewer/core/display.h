// The display the chart screens are shown on.  The chart phase draws into a
// Framebuffer; a display only says which modes it offers, copies a finished
// screen out and waits for keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/framebuffer.h"
#include "core/mode_set.h"
#include "core/status.h"

namespace tabview {

class Display {
 public:
  virtual ~Display() = default;

  // True when the display can show graphics mode `mode` (0 = text screen,
  // which every display offers).
  virtual bool Offers(int16_t mode) const = 0;

  // Puts a finished screen in front of the user.  `name` says which one
  // ("screen-1", "screen-2", or "screen-1" again for a screen that ends on a
  // chart error); a picture display uses it as the file name.  Fails when
  // the screen cannot be shown (no window, a picture that cannot be
  // written, the terminal gone); LeaveGraphics still works afterwards.
  virtual Status Show(const Framebuffer& screen, const std::string& name) = 0;

  // Waits for one key press.  With `drain`, keys still waiting afterwards
  // (the rest of a two-part key code) are read and dropped.  Returns at once
  // when there is no keyboard to wait on.
  virtual void WaitForKey(bool drain) = 0;

  // Back to the text screen: closes a window, leaves the terminal's
  // alternate screen.  Safe to call more than once.
  virtual void LeaveGraphics() = 0;
};

// The modes 0..15 that `display` offers.
ModeSet OfferedModes(const Display& display);

// Makes the display the chart screens go to; on failure `*display` stays
// empty.  Success with `*display` empty means that no display can show
// charts at all: the summary alone is printed, as with text only.  Called
// only when charts are wanted.
using DisplayFactory = std::function<Status(std::unique_ptr<Display>* display)>;

}  // namespace tabview
