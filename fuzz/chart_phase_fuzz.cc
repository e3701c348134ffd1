// The chart phase on a fake display: the first two bytes say which modes
// the display offers, the third whether the run is text only, the rest is
// a table file.  A table that does not load is no chart phase.
//
// Invariants: at most the two screens are shown, by their names, each
// followed by a key wait; the graphics screen is left whenever one was
// shown; in the 80-column modes each screen shows the summary's figures in row 3.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/chart_screens.h"
#include "core/display_wrapper.h"
#include "core/measurements.h"
#include "fuzz_input.h"
#include "testing/fake_display.h"

namespace {

using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const tabview::ModeSet modes(in.U16());
  const bool text_only = (in.Byte() & 1) != 0;
  const std::string table(in.Rest());

  tabview::StringTextOut reports;
  tabview::Measurements m;
  if (!tabview::LoadMeasurements("FUZZ.TAB", table, reports, &m).ok()) return 0;

  tabview::FakeDisplay display(modes);
  int displays_made = 0;
  const tabview::DisplayFactory factory = [&](std::unique_ptr<tabview::Display>* d) {
    ++displays_made;
    *d = std::make_unique<tabview::DisplayWrapper>(display);
    return tabview::Status::Ok();
  };
  tabview::StringTextOut text;
  tabview::ChartPhaseEnd end = tabview::ChartPhaseEnd::kReturned;
  std::vector<tabview::DrawnChart> drawn;
  const tabview::Status status =
      tabview::ShowChartScreens(tabview::ChartPhase{text, factory}, m, text_only, &end, &drawn);
  for (size_t i = 0; i < drawn.size(); ++i)
    Require(drawn[i].chart == static_cast<int>(i) + 1, "charts out of order");
  const size_t charts_seen = drawn.size();

  Require(status.ok(), "the fake display failed");
  Require(displays_made == (text_only ? 0 : 1), "display made when not wanted, or twice");
  Require(display.shown.size() <= 2, "more than two screens shown");
  Require(charts_seen <= 6, "more than six charts");
  if (end == tabview::ChartPhaseEnd::kReturned) {
    Require(charts_seen == 6 && display.shown.size() == 2, "returned without both screens");
    Require(display.shown[0].name == "screen-1" && display.shown[1].name == "screen-2",
            "screens misnamed");
  }
  for (const auto& shown : display.shown) {
    Require(shown.name == "screen-1" || shown.name == "screen-2", "screen misnamed");
    // In the 80-column modes the summary's figures stand in row 3 (in the
    // 40-column ones its lines take two rows each, and the charts, which
    // start a fifth of the way down, cover its end).
    if (shown.screen.mode().text_cols == 80) {
      const std::string figures = tabview::TextRow(shown.screen, 3);
      Require(figures.rfind("1K recs:", 0) == 0, "summary missing from a screen", figures);
    }
  }
  Require(display.waits.size() <= display.shown.size(), "key wait with no screen shown");
  if (!display.shown.empty()) Require(display.left_graphics >= 1, "graphics screen not left");
  return 0;
}
