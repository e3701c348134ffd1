/*
 * Narrows the modes a display offers to a set parsed from text. The parser builds the set, and a
 * wrapper then answers Offers() from both that set and the inner display.
 */
#include "display/mode_list.h"

#include <string>

#include "core/display_wrapper.h"

namespace tabview {
namespace {

// Offers the text screen and those of the inner display's modes that are
// in the set; everything else goes on to the inner display.
class RestrictedDisplay : public DisplayWrapper {
 public:
  RestrictedDisplay(std::unique_ptr<Display> inner, ModeSet modes)
      : DisplayWrapper(std::move(inner)), modes_(modes) {}
  bool Offers(int16_t mode) const override {
    if (mode == 0) return true;
    // The range check comes first, so test() sees only 1 to 15.
    return mode > 0 && mode < 16 && modes_.test(mode) && inner().Offers(mode);
  }

 private:
  ModeSet modes_;
};

}  // namespace

// On failure `modes` may hold the numbers read so far: "9," leaves 9 set.
Status ParseModeList(std::string_view list, ModeSet* modes) {
  modes->reset();
  const std::string whole(list);
  auto bad = [&] {
    return Status(StatusCode::kInternal,
                  "TABVIEW_MODES=" + whole + ": not a list of mode numbers 0 to 13 such as \"9,10\"");
  };
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t i = 0;
  while (i < list.size() && blank(list[i])) ++i;
  if (i == list.size()) return Status::Ok();
  for (;;) {
    while (i < list.size() && blank(list[i])) ++i;
    int n = 0, digits = 0;
    // Three digits at most keep n below 1000. In "0012" the fourth digit is then found where a
    // comma belongs, and the list fails.
    while (i < list.size() && list[i] >= '0' && list[i] <= '9' && digits < 3) {
      n = n * 10 + (list[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || n > 13) return bad();
    modes->set(n);
    while (i < list.size() && blank(list[i])) ++i;
    if (i == list.size()) break;
    if (list[i] != ',') return bad();
    ++i;
  }
  // Done after the loop, so the order of the list doesn't matter.
  if (modes->test(13)) modes->set(12);
  if (modes->test(7) || modes->test(8)) modes->set(2);
  return Status::Ok();
}

std::unique_ptr<Display> RestrictModes(std::unique_ptr<Display> inner, ModeSet modes) {
  return std::make_unique<RestrictedDisplay>(std::move(inner), modes);
}

}  // namespace tabview
