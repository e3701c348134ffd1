#!/bin/sh
# Benchmarks of the chart phase (not part of the tests):
#  1. both chart screens rendered in-process, largest table, mode 12;
#  2. whole tabview runs with the PNG display (the bundled example and the
#     largest table) against gnuplot drawing two 20-bar charts into one
#     640x480 PNG, in one hyperfine run, so the ratios share a machine state.
# Run from anywhere after ./build.sh; needs hyperfine and gnuplot.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/viewer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/chart_screens_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The largest table, as chart_screens_bench builds it: 32767 records.
"$build/make_table" --largest=scattered "$work/largest.tab"

# Two 20-bar charts side by side, as the first chart screen has them.
awk 'BEGIN { for (i = 1; i <= 20; i++) print i, (i * 37) % 23 + 1, (i * 53) % 19 + 1 }' > "$work/bars.dat"
cat > "$work/bars.gp" <<GP
set terminal png size 640,480
set output '$work/gnuplot.png'
set multiplot layout 1,2
set style fill solid
set boxwidth 0.8
set logscale y 2
set grid ytics
plot '$work/bars.dat' using 1:2 with boxes title 'Compressed'
plot '$work/bars.dat' using 1:3 with boxes title 'Un-Compressed'
unset multiplot
GP

cd "$work"
# Set for every command (gnuplot ignores them), so that no wrapper process
# is timed with tabview.
export TABVIEW_DISPLAY="png:$work/png" TABVIEW_MODES=12
hyperfine -N --warmup 5 --min-runs 30 \
  -n "tabview example, PNG display" "$build/tabview $root/examples/example.tab" \
  -n "tabview largest table, PNG display" "$build/tabview $work/largest.tab" \
  -n "gnuplot, two 20-bar charts" "gnuplot $work/bars.gp"
