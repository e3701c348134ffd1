// A display for tests: offers the modes it is given, keeps a copy of every
// screen shown and counts the key waits.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "core/display.h"

namespace tabview {

class FakeDisplay : public Display {
 public:
  struct Shown {
    std::string name;
    Framebuffer screen;
  };

  explicit FakeDisplay(std::bitset<16> modes) : modes_(modes) {}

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
  std::bitset<16> modes_;
};

// Passes everything to a display that the test keeps (the chart phase
// owns, and ends, the display it is given).
class ForwardingDisplay : public Display {
 public:
  explicit ForwardingDisplay(Display& inner) : inner_(inner) {}
  bool Offers(int16_t mode) const override { return inner_.Offers(mode); }
  Status Show(const Framebuffer& screen, const std::string& name) override {
    return inner_.Show(screen, name);
  }
  void WaitForKey(bool drain) override { inner_.WaitForKey(drain); }
  void LeaveGraphics() override { inner_.LeaveGraphics(); }

 private:
  Display& inner_;
};

// The text in row `row` of the screen's text cells, blanks for empty cells,
// trailing blanks removed.
std::string TextRow(const Framebuffer& fb, int row);

}  // namespace tabview
