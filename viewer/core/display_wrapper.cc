/*
 * Passes each call on through one reference, whether the inner display is owned or borrowed.
 */
#include "core/display_wrapper.h"

namespace tabview {

// inner_ refers into owned_, so owned_ must be declared first and `inner` must not be null.
DisplayWrapper::DisplayWrapper(std::unique_ptr<Display> inner)
    : owned_(std::move(inner)), inner_(*owned_) {}

DisplayWrapper::DisplayWrapper(Display& inner) : inner_(inner) {}

bool DisplayWrapper::Offers(int16_t mode) const { return inner_.Offers(mode); }

Status DisplayWrapper::Show(const Framebuffer& screen, const std::string& name) {
  return inner_.Show(screen, name);
}

void DisplayWrapper::WaitForKey(bool drain) { inner_.WaitForKey(drain); }

void DisplayWrapper::LeaveGraphics() { inner_.LeaveGraphics(); }

}  // namespace tabview
