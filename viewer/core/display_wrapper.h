// The base of a display that wraps another: every call goes on to the
// inner display, and a wrapper overrides only what it changes.
#pragma once

#include <memory>

#include "core/display.h"

namespace tabview {

class DisplayWrapper : public Display {
 public:
  // Wraps `inner`, owning it.
  explicit DisplayWrapper(std::unique_ptr<Display> inner);
  // Wraps `inner`, which the caller keeps alive for the wrapper's life.
  explicit DisplayWrapper(Display& inner);

  bool Offers(int16_t mode) const override;
  Status Show(const Framebuffer& screen, const std::string& name) override;
  void WaitForKey(bool drain) override;
  void LeaveGraphics() override;

 protected:
  Display& inner() const { return inner_; }

 private:
  std::unique_ptr<Display> owned_;
  Display& inner_;
};

}  // namespace tabview
