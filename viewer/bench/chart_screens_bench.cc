// Rendering both chart screens in-process, for the largest table a results
// file can hold (32767 records: 16382 compressed, 16381 uncompressed), in
// mode 12.  Statistics, histograms, the summary and all six charts are in
// each round; the display keeps nothing.
//
//   build/viewer/bench/chart_screens_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/chart_screens.h"
#include "core/measurements.h"
#include "display/png_image.h"
#include "testing/largest_tables.h"

namespace tabview {
namespace {

class NullDisplay : public Display {
 public:
  bool Offers(int16_t mode) const override { return mode == 0 || mode == 12; }
  Status Show(const Framebuffer& screen, const std::string&) override {
    benchmark::DoNotOptimize(screen.pixels().data());
    return Status::Ok();
  }
  void WaitForKey(bool) override {}
  void LeaveGraphics() override {}
};

Measurements Load() {
  const std::string bytes = ScatteredLargestTable();
  StringTextOut reports;
  Measurements m;
  if (!LoadMeasurements("largest.tab", bytes, reports, &m).ok()) std::abort();
  return m;
}

void BM_BothScreensMode12(benchmark::State& state) {
  const Measurements loaded = Load();
  StringTextOut text;
  DisplayFactory factory = [](std::unique_ptr<Display>* d) {
    *d = std::make_unique<NullDisplay>();
    return Status::Ok();
  };
  for (auto _ : state) {
    Measurements m = loaded;  // the phase overwrites the series
    ChartPhaseEnd end;
    const Status s = ShowChartScreens(ChartPhase{text, factory}, m, false, &end);
    if (!s.ok() || end != ChartPhaseEnd::kReturned) state.SkipWithError("chart phase failed");
  }
  state.counters["records"] = loaded.compressed_count + loaded.uncompressed_count;
}
BENCHMARK(BM_BothScreensMode12)->Unit(benchmark::kMillisecond);

// Keeps the last screen shown.
class KeepingDisplay : public NullDisplay {
 public:
  Status Show(const Framebuffer& screen, const std::string&) override {
    last = std::make_unique<Framebuffer>(screen);
    return Status::Ok();
  }
  std::unique_ptr<Framebuffer> last;
};

// The second screen of the largest table as a PNG picture.
void BM_EncodePngMode12(benchmark::State& state) {
  Measurements m = Load();
  StringTextOut text;
  KeepingDisplay keeper;
  DisplayFactory factory = [&keeper](std::unique_ptr<Display>* d) {
    struct Forward : NullDisplay {
      explicit Forward(KeepingDisplay& k) : k(k) {}
      Status Show(const Framebuffer& s, const std::string& n) override { return k.Show(s, n); }
      KeepingDisplay& k;
    };
    *d = std::make_unique<Forward>(keeper);
    return Status::Ok();
  };
  ChartPhaseEnd end;
  if (!ShowChartScreens(ChartPhase{text, factory}, m, false, &end).ok() || !keeper.last) std::abort();
  const Framebuffer& fb = *keeper.last;
  std::string png;
  for (auto _ : state) {
    if (!EncodePng(fb, &png).ok()) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodePngMode12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabview

BENCHMARK_MAIN();
