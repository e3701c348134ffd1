#!/bin/sh
# Benchmarks of the text path on the largest table a results table can be
# (32767 records, 262376 bytes):
#   1. `tabview BIG /T` as a whole process against `cat` of the same file
#      (hyperfine, several runs, the ratio in one run);
#   2. the in-process time of load + statistics + histograms + summary;
#   3. the peak resident memory of `tabview BIG /T`.
# Usage: viewer/bench/run.sh   (from anywhere; builds into build/ first)
set -eu
cd "$(dirname "$0")/../.."
command -v hyperfine >/dev/null || {
  echo "bench: installing hyperfine" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y hyperfine; else sudo apt-get install -y hyperfine; fi
}
./build.sh >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 1 BSI, 16382 CSI, ESI, BSC, 16379 CSC, ESC, BJI, EJI = 32767 records
build/viewer/make_table --largest=steady "$work/big.tab"
ls -l "$work/big.tab"
cd "$work"
tabview="$OLDPWD/build/viewer/tabview"

echo "== whole process: tabview big /T against cat big.tab"
hyperfine -N --warmup 20 --runs 300 \
  "$tabview big /T" "cat big.tab" --export-markdown "$work/hf.md" >/dev/null
cat "$work/hf.md"
echo
echo "== in process: load + statistics + histograms + summary"
"$OLDPWD/build/viewer/tabview_bench" --table="$work/big.tab" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
echo
echo "== peak memory"
/usr/bin/time -v "$tabview" big /T 2>&1 >/dev/null | grep -E 'Maximum resident|Exit status'
/usr/bin/time -v cat big.tab 2>&1 >/dev/null | grep -E 'Maximum resident'
