// The one display for tests: offers the text screen and the modes it is
// given, keeps a copy of every screen shown and records the key waits.  A
// test that keeps the display while the chart phase owns (and ends) the one
// it is given hands the phase a DisplayWrapper of it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/mode_set.h"

namespace tabview {

class FakeDisplay : public Display {
 public:
  struct Shown {
    std::string name;
    Framebuffer screen;
  };

  explicit FakeDisplay(ModeSet modes = {}) : modes_(modes) {}

  bool Offers(int16_t mode) const override {
    return mode == 0 || (mode > 0 && mode < 16 && modes_.test(mode));
  }
  Status Show(const Framebuffer& screen, const std::string& name) override {
    shown.push_back({name, screen});
    return Status::Ok();
  }
  void WaitForKey(bool drain) override { waits.push_back(drain); }
  void LeaveGraphics() override { ++left_graphics; }

  std::vector<Shown> shown;
  std::vector<bool> waits;  // the drain flag of each wait
  int left_graphics = 0;

 private:
  ModeSet modes_;
};

// The modes of `list` (the text screen is offered whatever it holds).
ModeSet Modes(std::initializer_list<int> list);

// The text in row `row` of the screen's text cells, blanks for empty cells,
// trailing blanks removed.
std::string TextRow(const Framebuffer& fb, int row);

}  // namespace tabview
