#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a while.
#
#   fuzz/run.sh [-b DIR] [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET ...]
#
# DIR is the build folder (default build-fuzz; DIR-cov for coverage).
# Each target starts from its seeds in fuzz/corpus/TARGET and keeps what
# it learns in DIR/corpus/TARGET; a crash or broken invariant is written
# to DIR/findings/ and the script fails.  A target stops after SECONDS
# (default 3) or RUNS inputs, whichever comes first; JOBS targets run at a
# time (default 4).  Without clang++, or with one that cannot link
# libFuzzer, it says so and does nothing.
#
#   fuzz/run.sh coverage [-b DIR] [TARGET ...]
#
# replays the kept corpora through a build with source-based coverage
# (DIR-cov/) and prints llvm-cov's line coverage of each target's
# own files.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

mode=run
if [ "${1:-}" = coverage ]; then mode=coverage; shift; fi
seconds=3
runs=""
jobs=4
build=build-fuzz
while getopts t:n:j:b: opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: fuzz/run.sh [coverage] [-b DIR] [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
# Every target by default: fuzz/NAME_fuzz.cc is the target NAME.
all=$(cd fuzz && ls *_fuzz.cc | sed 's/_fuzz\.cc$//')
targets=${*:-$all}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: no clang++ here: the fuzz targets are skipped"
  exit 0
fi

extra=""
if [ $mode = coverage ]; then corpus_build=$build; build=$build-cov; extra="-DFUZZ_COVERAGE=ON"; fi
mkdir -p $build
cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DFUZZ=ON $extra >$build/configure.log 2>&1 ||
  { cat $build/configure.log; exit 1; }
if ! grep -q '^FUZZING:INTERNAL=ON' $build/CMakeCache.txt 2>/dev/null &&
   grep -q "the fuzz targets are skipped" $build/configure.log; then
  grep "the fuzz targets are skipped" $build/configure.log | sed 's/^-- /fuzz: /'
  exit 0
fi
cmake --build $build -j "$jobs" --target fuzz_targets >$build/build.log 2>&1 ||
  { tail -40 $build/build.log; exit 1; }

if [ $mode = coverage ]; then
  for t in $targets; do
    [ -x $build/fuzz/fuzz_$t ] || continue
    rm -f $build/$t.profraw
    LLVM_PROFILE_FILE=$build/$t.profraw $build/fuzz/fuzz_$t -runs=0 \
      $corpus_build/corpus/$t fuzz/corpus/$t >/dev/null 2>&1 || true
    llvm-profdata merge -sparse $build/$t.profraw -o $build/$t.profdata
    # The target's own files: the sources of the headers it includes.
    sources=$(sed -n 's/^#include "\([a-z_/]*\)\.h"$/\1/p' fuzz/${t}_fuzz.cc |
      while read -r h; do
        for c in viewer/$h.cc hangup/$h.cc linktest/$h.cc; do
          case $c in */testing/*) continue ;; esac
          [ -f "$c" ] && echo "$root/$c"
        done
      done | sort -u)
    echo "== $t"
    llvm-cov report $build/fuzz/fuzz_$t -instr-profile=$build/$t.profdata $sources |
      awk '{ print "   " $0 }'
  done
  exit 0
fi

# Targets this checkout has.
present=""
for t in $targets; do
  if [ -x $build/fuzz/fuzz_$t ]; then present="$present $t"; else echo "fuzz: no target $t"; fi
done
targets=$present

limit="-max_total_time=$seconds"
[ -n "$runs" ] && limit="$limit -runs=$runs"
mkdir -p $build/findings $build/logs
for t in $targets; do mkdir -p $build/corpus/$t fuzz/corpus/$t; done
start=$(date +%s)
# One target: its log in DIR/logs/TARGET.log; fails on a finding.
echo $targets | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} sh -c '
  t={}
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
  '"$build"'/fuzz/fuzz_$t '"$limit"' -print_final_stats=1 -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix='"$build"'/findings/$t- '"$build"'/corpus/$t fuzz/corpus/$t \
    >'"$build"'/logs/$t.log 2>&1 || { echo "fuzz: $t FAILED, see '"$build"'/logs/$t.log"; exit 1; }
' || failed=1
for t in $targets; do
  log=$build/logs/$t.log
  execs=$(sed -n "s/^stat::number_of_executed_units: *//p" $log | tail -1)
  line=$(grep -E '^#[0-9]+' $log | tail -1 | sed 's/^\(#[0-9]*\)[^c]*\(cov: [0-9]*\)* *\(ft: [0-9]*\)*.*$/\2 \3/')
  printf 'fuzz: %-16s %10s runs  %s\n' "$t" "${execs:-?}" "$line"
done
echo "fuzz: $(($(date +%s) - start)) s"
[ -z "${failed:-}" ]
