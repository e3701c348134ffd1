#include "core/graphics_mode.h"

#include <set>

#include <gtest/gtest.h>

namespace tabview {
namespace {

class ModesDisplay : public Display {
 public:
  explicit ModesDisplay(std::set<int16_t> modes) : modes_(std::move(modes)) {}
  bool Offers(int16_t mode) const override { return modes_.count(mode) > 0; }
  Status Show(const Framebuffer&, const std::string&) override { return Status::Ok(); }
  void WaitForKey(bool) override {}
  void LeaveGraphics() override {}

 private:
  std::set<int16_t> modes_;
};

TEST(FindGraphicsModeTest, FirstModeOfferedFrom13Down) {
  const struct {
    std::set<int16_t> offered;
    int16_t used;  // 0: none
  } cases[] = {
      {{0, 13}, 12}, {{0, 12}, 12}, {{0, 11}, 9}, {{0, 10}, 9}, {{0, 9}, 9},
      {{0, 8}, 8},   {{0, 7}, 2},   {{0, 6}, 0},  {{0, 5}, 0},  {{0, 4}, 4},
      {{0, 3}, 3},   {{0, 2}, 2},   {{0, 1}, 1},  {{0}, 0},     {{}, 0},
      // the search stops at the first mode offered
      {{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}, 12},
      {{0, 1, 6}, 0},
      {{0, 1, 4, 11}, 9},
  };
  for (const auto& c : cases) {
    const ModesDisplay display(c.offered);
    EXPECT_EQ(FindGraphicsMode(display), c.used)
        << "highest offered " << (c.offered.empty() ? -1 : *c.offered.rbegin());
  }
}

}  // namespace
}  // namespace tabview
