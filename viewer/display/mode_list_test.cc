/*
 * Checks list parsing through a table of good and bad lists, and the restricting wrapper through a
 * fake display that records the calls reaching it.
 */
#include "display/mode_list.h"

#include <gtest/gtest.h>

#include "testing/fake_display.h"

namespace tabview {
namespace {

TEST(ModeListTest, ParsesListsOfModeNumbers) {
  struct Case {
    const char* list;
    bool ok;
    std::vector<int> modes;
  };
  // The bad lists cover a number out of range, an empty item at either end, a wrong or absent
  // separator, a sign and too many digits.
  const Case cases[] = {
      {"9,10", true, {9, 10}},  {"2", true, {2}},        {" 13 , 1 ", true, {1, 12, 13}},
      {"", true, {}},           {"  ", true, {}},        {"0", true, {0}},
      {"14", false, {}},        {"9,", false, {}},       {",9", false, {}},
      {"9;10", false, {}},      {"x", false, {}},        {"-1", false, {}},
      {"0012", false, {}},      {"9 10", false, {}},
      // Modes every adapter with a listed mode also has.
      {"13", true, {12, 13}},   {"7", true, {2, 7}},     {"8", true, {2, 8}},
      {"11", true, {11}},       {"10", true, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ModeSet modes;
    const Status s = ParseModeList(c.list, &modes);
    EXPECT_EQ(s.ok(), c.ok) << s.message();
    if (!c.ok) {
      // The message must repeat the list as given; the set left by a failed parse is not checked.
      EXPECT_NE(s.message().find(std::string("TABVIEW_MODES=") + c.list), std::string::npos);
      continue;
    }
    ModeSet want;
    for (int m : c.modes) want.set(m);
    EXPECT_EQ(modes, want);
  }
}

TEST(ModeListTest, RestrictedDisplayOffersTheTextScreenAndTheListedModesItHas) {
  auto inner = std::make_unique<FakeDisplay>(ModeSet().set(9).set(12));
  // Ownership moves into the wrapper below, so this pointer is good only while `d` lives.
  FakeDisplay* fake = inner.get();
  std::unique_ptr<Display> d = RestrictModes(std::move(inner), ModeSet().set(12).set(13));
  EXPECT_TRUE(d->Offers(0));
  EXPECT_TRUE(d->Offers(12));
  EXPECT_FALSE(d->Offers(13));  // listed, but the display has not got it
  EXPECT_FALSE(d->Offers(9));   // not listed
  EXPECT_FALSE(d->Offers(-3));
  // {9, 12} and {12, 13} share only 12; the text screen, 0, is added without being listed.
  EXPECT_EQ(OfferedModes(*d), ModeSet().set(0).set(12));
  d->WaitForKey(true);
  d->LeaveGraphics();
  EXPECT_EQ(fake->waits, std::vector<bool>{true});
  EXPECT_EQ(fake->left_graphics, 1);
}

}  // namespace
}  // namespace tabview
