#!/bin/sh
# Builds the project twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds, then
# gives each fuzz target a short run (fuzz/run.sh: clang and libFuzzer;
# skipped with a message where clang is missing).
set -eu
cd "$(dirname "$0")"
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"

echo "== tests, plain build"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests, sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "== fuzz targets, a short run each"
fuzz/run.sh -t 2 -j "$jobs"
