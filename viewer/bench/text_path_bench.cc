// In-process time of the text path on the largest table: load, statistics
// of both series, both histograms and the summary.
//
//   tabview_bench [--table=FILE] [benchmark flags]
//
// Without --table it builds the steady largest table (32767 records) in
// memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/histogram.h"
#include "core/measurements.h"
#include "core/summary.h"
#include "testing/largest_tables.h"

namespace {

// The bytes of the table under test. main fills it once before any benchmark runs, and the
// benchmarks only read it.
std::string g_table;

// The whole path as one figure. Each iteration starts with a new `out` and `m`, so nothing loaded
// or printed by one iteration carries into the next, and their construction is part of the time.
void BM_LoadStatisticsHistogramsSummary(benchmark::State& state) {
  for (auto _ : state) {
    tabview::StringTextOut out;
    tabview::Measurements m;
    tabview::Status s = tabview::LoadMeasurements("big.tab", g_table, out, &m);
    if (!s.ok()) {
      // SkipWithError only marks the run as failed; the return is what leaves the loop, before
      // figures are computed from a failed load.
      state.SkipWithError(s.message().c_str());
      return;
    }
    const tabview::SummaryFigures f = tabview::ComputeSummaryFigures(m);
    tabview::PrintSummary(out, m, f);
    tabview::Histogram a = tabview::BuildHistogram(m.compressed_times, m.compressed_count);
    tabview::Histogram b = tabview::BuildHistogram(m.uncompressed_times, m.compressed_count);
    // The results are used nowhere else, so without these calls the compiler could drop the work
    // being measured.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(out.text().data());
  }
  state.SetLabel(std::to_string(g_table.size()) + " bytes");
}
BENCHMARK(BM_LoadStatisticsHistogramsSummary)->Unit(benchmark::kMicrosecond);

// The stages one by one, to show where the time of the whole goes.
tabview::Measurements Loaded() {
  // Setup for the stages that start from a loaded table. There is no benchmark state here to
  // report a failure to, so a table that does not load ends the process.
  tabview::StringTextOut out;
  tabview::Measurements m;
  if (!tabview::LoadMeasurements("big.tab", g_table, out, &m).ok()) std::abort();
  return m;
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    tabview::StringTextOut out;
    tabview::Measurements m;
    benchmark::DoNotOptimize(tabview::LoadMeasurements("big.tab", g_table, out, &m));
    benchmark::DoNotOptimize(m.compressed_times.data());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

void BM_Statistics(benchmark::State& state) {
  // Loaded before the loop, so that parsing stays out of this stage's time.
  const tabview::Measurements m = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(tabview::ComputeSummaryFigures(m));
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMicrosecond);

void BM_Histograms(benchmark::State& state) {
  const tabview::Measurements m = Loaded();
  for (auto _ : state) {
    tabview::Histogram a = tabview::BuildHistogram(m.compressed_times, m.compressed_count);
    tabview::Histogram b = tabview::BuildHistogram(m.uncompressed_times, m.compressed_count);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_Histograms)->Unit(benchmark::kMicrosecond);

void BM_PrintSummary(benchmark::State& state) {
  const tabview::Measurements m = Loaded();
  // The figures are an input of the printing and are made outside the timed loop; BM_Statistics
  // times them.
  const tabview::SummaryFigures f = tabview::ComputeSummaryFigures(m);
  for (auto _ : state) {
    // A new text each time, or the output would grow from one iteration to the next.
    tabview::StringTextOut out;
    tabview::PrintSummary(out, m, f);
    benchmark::DoNotOptimize(out.text().data());
  }
}
BENCHMARK(BM_PrintSummary)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--table=", 8) == 0) {
      std::ifstream in(argv[i] + 8, std::ios::binary);
      g_table.assign(std::istreambuf_iterator<char>(in), {});
      // Closes the gap so that the library's flag parser never sees this option: with {prog,
      // --table=x, --f} and i = 1, argv[1] becomes --f and argc 2. Only the first --table= is
      // taken.
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  // Empty without --table, but also when the named file cannot be read or holds nothing; the built
  // table is used then too.
  if (g_table.empty()) g_table = tabview::SteadyLargestTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
