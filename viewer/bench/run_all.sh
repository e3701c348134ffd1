#!/bin/sh
# Every benchmark of the viewer in one run, with the ratios the targets are
# stated in (not part of the tests):
#   1. `tabview BIG /T` as a whole process against `cat BIG.TAB`;
#   2. in process: load + statistics + histograms + summary on the largest
#      table, and each stage alone (Google Benchmark);
#   3. both chart screens in process and one PNG picture (Google Benchmark);
#   4. whole PNG runs (the example, the largest table) against gnuplot
#      drawing two 20-bar charts, and the largest table's PNG run against
#      its /T run, in one hyperfine run;
#   5. start to the first terminal screen on a pseudo-terminal
#      (TABVIEW_TERMINAL=truecolor) and the part spent loading the module;
#   6. peak memory of `tabview BIG /T`.
# Sections 1 and 4 also run the same commands in turn, one run of each per
# round (bench/interleaved_runs), and give the ratios of those medians: on a
# machine whose speed drifts, hyperfine's blocks of runs of one command can
# differ by more than the commands do.
# With BASELINE=<commit> the programs of that commit are built too (from
# `git archive`, in a scratch folder) and run beside these in the same
# hyperfine runs, so that before and after share one machine state.
#
# Usage: viewer/bench/run_all.sh   (from anywhere; builds build/ as a
# RelWithDebInfo build, the build type of build.sh)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in hyperfine gnuplot; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (./setup.sh installs it)" >&2; exit 1; }
done
jobs=6
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j $jobs >/dev/null
build=$root/build/viewer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

base=""
if [ -n "${BASELINE:-}" ]; then
  mkdir "$work/base-src"
  git -C "$root" archive "$BASELINE" | tar -x -C "$work/base-src"
  cmake -S "$work/base-src" -B "$work/base-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$work/base-build" -j $jobs --target tabview tabview_screens tabview_bench chart_screens_bench >/dev/null
  base=$work/base-build/viewer
  echo "baseline: $(git -C "$root" log -1 --format='%h %s' "$BASELINE" | cut -c1-70)"
fi

cd "$work"
"$build/make_table" --largest=steady big.tab      # text path figures
"$build/make_table" --largest=scattered largest.tab  # chart screens
cp "$root/examples/example.tab" example.tab
awk 'BEGIN { for (i = 1; i <= 20; i++) print i, (i * 37) % 23 + 1, (i * 53) % 19 + 1 }' > bars.dat
cat > bars.gp <<GP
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

# turns ROUNDS NAME 'COMMAND' ...: the commands in turn, "NAME median lowest".
turns() { "$build/bench/interleaved_runs" "$@"; }
# turn_ratio FILE NAME_A NAME_B: A over B, medians and lowest times.
turn_ratio() {
  awk -v a="$2" -v b="$3" '{ med[$1] = $2; low[$1] = $3 }
    END { printf "  %-42s %6.2f x  (lowest %.2f x; in turn, against %s)\n", a, med[a] / med[b], low[a] / low[b], b }' "$1"
}

# ratio CSV NAME_A NAME_B: mean of A over mean of B in a hyperfine CSV.
ratio() {
  awk -F, -v a="$2" -v b="$3" 'NR > 1 { mean[$1] = $2 }
    END { if (mean[b] > 0) printf "  %-42s %6.2f x  %s\n", a, mean[a] / mean[b], "(against " b ")" }' "$1"
}

echo "== 1. whole process: tabview big /T against cat big.tab"
set -- -n "tabview big /T" "$build/tabview big /T" -n "cat big.tab" "cat big.tab"
[ -n "$base" ] && set -- "$@" -n "baseline tabview big /T" "$base/tabview big /T"
hyperfine -N --warmup 30 --runs 400 --export-csv text.csv --export-markdown text.md "$@" >/dev/null 2>&1
cat text.md
ratio text.csv "tabview big /T" "cat big.tab"
[ -n "$base" ] && ratio text.csv "baseline tabview big /T" "cat big.tab"
set -- 400 tabview "$build/tabview big /T" cat "cat big.tab"
[ -n "$base" ] && set -- "$@" baseline "$base/tabview big /T"
turns "$@" > text.turns
awk '{ printf "  in turn: %-20s median %7.3f ms  lowest %7.3f ms\n", $1, $2, $3 }' text.turns
turn_ratio text.turns tabview cat
[ -n "$base" ] && turn_ratio text.turns baseline cat

echo
echo "== 2. in process: load + statistics + histograms + summary, largest table"
"$build/tabview_bench" --table=big.tab --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
  grep -E '^BM_.*_(mean|median) '
if [ -n "$base" ]; then
  echo "   baseline:"
  "$base/tabview_bench" --table=big.tab --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E '^BM_.*_(mean|median) '
fi

echo
echo "== 3. chart screens in process (largest table, mode 12) and one PNG picture"
"$build/bench/chart_screens_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
  grep -E '^BM_.*_median '
if [ -n "$base" ]; then
  echo "   baseline:"
  "$base/bench/chart_screens_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E '^BM_.*_median '
fi

echo
echo "== 4. whole PNG runs (mode 12, stdin /dev/null) against gnuplot"
# hyperfine gives every command /dev/null as its input.  Set for every
# command (gnuplot ignores them), so that no wrapper process
# is timed with tabview.
export TABVIEW_DISPLAY="png:$work/png" TABVIEW_MODES=12
set -- -n "PNG example" "$build/tabview example.tab" \
  -n "PNG largest" "$build/tabview largest.tab" \
  -n "/T largest" "$build/tabview largest.tab /T" \
  -n "gnuplot" "gnuplot bars.gp"
[ -n "$base" ] && set -- "$@" -n "baseline PNG example" "$base/tabview example.tab" \
  -n "baseline PNG largest" "$base/tabview largest.tab" \
  -n "baseline /T largest" "$base/tabview largest.tab /T"
sync
hyperfine -N --warmup 5 --min-runs 60 --export-csv png.csv --export-markdown png.md "$@" >/dev/null 2>&1
cat png.md
ratio png.csv "gnuplot" "PNG example"
ratio png.csv "PNG largest" "/T largest"
if [ -n "$base" ]; then
  ratio png.csv "gnuplot" "baseline PNG example"
  ratio png.csv "baseline PNG largest" "baseline /T largest"
fi
set -- 150 png_example "$build/tabview example.tab" png_largest "$build/tabview largest.tab" \
  text_largest "$build/tabview largest.tab /T" gnuplot "gnuplot bars.gp"
[ -n "$base" ] && set -- "$@" base_png_example "$base/tabview example.tab" \
  base_png_largest "$base/tabview largest.tab" base_text_largest "$base/tabview largest.tab /T"
sync  # the pictures hyperfine had written out first, not during the runs
turns "$@" > png.turns
awk '{ printf "  in turn: %-20s median %7.3f ms  lowest %7.3f ms\n", $1, $2, $3 }' png.turns
turn_ratio png.turns gnuplot png_example
turn_ratio png.turns png_largest text_largest
if [ -n "$base" ]; then
  turn_ratio png.turns gnuplot base_png_example
  turn_ratio png.turns base_png_largest base_text_largest
fi
unset TABVIEW_DISPLAY TABVIEW_MODES
echo "  (picture sizes and the pixel check: viewer/bench/same_pictures.py)"
echo

echo "== 5. start to the first terminal screen (pseudo-terminal, truecolor)"
"$build/bench/first_screen_bench" "$build/tabview" example.tab 15
if [ -n "$base" ]; then
  echo "   baseline:"
  "$build/bench/first_screen_bench" "$base/tabview" example.tab 15
fi

echo
echo "== 6. peak memory"
/usr/bin/time -v "$build/tabview" big /T 2>&1 >/dev/null | grep -E 'Maximum resident|Exit status'
/usr/bin/time -v cat big.tab 2>&1 >/dev/null | grep -E 'Maximum resident'
