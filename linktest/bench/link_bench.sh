#!/bin/sh
# linktest over link_sim (after ./build.sh):
#  1. at a line rate of 115200 bps, the incompressible throughput linktest
#     measures, against the simulator's own count of the bytes it carried
#     per second in that burst (target: within 2 %);
#  2. at 2400 bps, linktest's CPU time (send side, user + system) as a
#     share of the run's wall time (target: under 1 %).
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
sim=$build/sim/link_sim
lt=$build/linktest/linktest
work=$(mktemp -d /tmp/link_bench.XXXXXX)
trap 'kill $simpid 2>/dev/null || true; rm -rf "$work"' EXIT

start_sim() {  # options...
  rm -f "$work/sim.out"
  "$sim" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  simpid=$!
  while [ ! -s "$work/sim.out" ]; do sleep 0.05; done
  read -r A B <"$work/sim.out"
}

stop_sim() {
  kill "$simpid"
  wait "$simpid" 2>/dev/null || true
}

echo "== 1. throughput at 115200 bps (DTE 460800, 128 records, 20 ms delay)"
start_sim --bps 115200 --delay 20 --stats
"$lt" answer "$B" --speed 460800 >"$work/answer.out" 2>&1 &
answer=$!
"$lt" send "$A" --speed 460800 -n 128 --output "$work/fast" >"$work/send.out" 2>"$work/send.err"
wait "$answer"
stop_sim
measured=$(sed -n 's/^Incompressible transfer done: .*, \([0-9,]*\) bytes\/s\.$/\1/p' "$work/send.out" | tr -d ,)
# The simulator's bursts from A to B: the incompressible transfer is the
# slowest one of at least 128 frames.
simulated=$(awk '/A>B burst/ && $4 >= 128 * 1033 { r = $(NF-1); if (min == "" || r < min) min = r }
                 END { print min }' "$work/sim.err")
grep 'A>B burst' "$work/sim.err" | sed 's/^/  /'
echo "  linktest: $measured bytes/s of data; link_sim: $simulated bytes/s on the line"
awk -v m="$measured" -v s="$simulated" 'BEGIN {
  printf "  ratio linktest / link_sim: %.4f (%+.2f %%; frames carry 1024 of 1033 bytes: %.4f)\n",
         m / s, (m / s - 1) * 100, 1024 / 1033 }'

echo "== 2. CPU share at 2400 bps (DTE 19200, 8 records)"
start_sim --bps 2400 --delay 20
"$lt" answer "$B" >"$work/answer2.out" 2>&1 &
answer=$!
/usr/bin/env bash -c 'TIMEFORMAT="%U %S %R"; time "$0" send "$1" -n 8 --output "$2" >/dev/null 2>&1; :' \
  "$lt" "$A" "$work/slow" 2>"$work/time"
wait "$answer"
stop_sim
read -r user sys wall <"$work/time"
awk -v u="$user" -v s="$sys" -v w="$wall" 'BEGIN {
  printf "  linktest send: %.3f s user + %.3f s system in %.1f s wall: %.3f %% CPU\n",
         u, s, w, (u + s) / w * 100 }'
