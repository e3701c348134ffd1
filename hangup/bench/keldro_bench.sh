#!/bin/bash
# KELDRO against the clock, on the modem simulator (no serial port is
# touched).  Not part of the test suite.  Run after ./build.sh:
#   hangup/bench/keldro_bench.sh [build-dir]
# Prints: the length of Pause 20 and Pause 3; the silent modem's reply
# waits, from time-stamped output lines; CPU time over a 13-second run on a
# flooding and on a silent modem; the vanished-device run; the transcripts
# of a disconnect at once, of a modem in data mode and of one that takes only
# the guard-time escape.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
keldro=$build/hangup/KELDRO
sim=$build/sim/modem_sim
work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the simulator in mode $1 (further options follow); sets sim_pid
# and pty.
start_sim() {
  local mode=$1
  shift
  "$sim" --mode "$mode" "$@" >"$work/sim.out" &
  sim_pid=$!
  pty=
  while [ -z "$pty" ]; do sleep 0.05; pty=$(head -n 1 "$work/sim.out"); done
}
stop_sim() { kill "$sim_pid"; wait "$sim_pid" || true; sim_pid=; }

# Prefixes each line of standard input with its arrival time (seconds).
stamp() { while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done; }

echo "== pauses (CLOCK_MONOTONIC)"
"$build/hangup/pause_bench"

echo
echo "== silent modem: reply waits (time from the line before to \"Timeout.\")"
start_sim silent
COMA=$pty timeout -s TERM 7 "$keldro" 1 </dev/null | stamp >"$work/silent.txt" || true
stop_sim
awk '
  / Setting Q0V1$/ { t0 = $1 }
  / Trying ATH0, if we get an OK, we are done\.$/ { t1 = $1 }
  / Timeout\.$/ { n++; if (n == 1) printf "ATQ0V1 wait:           %7.1f ms (expected 3000 +- 50)\n", ($1 - t0) * 1000;
                        if (n == 2) printf "Pause 3 + ATH0 wait:   %7.1f ms (expected 165 + 3000 +- 50)\n", ($1 - t1) * 1000 }
' "$work/silent.txt"

cpu_run() {  # mode, DTE
  start_sim "$1"
  local t
  t=$( { TIMEFORMAT='%R %U %S'; time (COMA=$pty DTE=$2 timeout -s TERM 13 "$keldro" 1 </dev/null >"$work/cpu.txt" || true); } 2>&1 )
  stop_sim
  echo "$t" | awk -v mode="$1" -v dte="$2" -v lines="$(wc -l <"$work/cpu.txt")" '
    { printf "%-7s DTE=%-6s wall %6.2f s  cpu %5.3f s (user %.3f + sys %.3f)  = %.3f %% of wall, %d lines shown\n",
             mode, dte, $1, $2 + $3, $2, $3, ($2 + $3) / $1 * 100, lines }'
}
echo
echo "== CPU time over 13 s of reply waits"
cpu_run flood 2400
cpu_run flood 115200
cpu_run silent 2400
for after in 0 1500; do
  echo
  echo "== vanished device (modem_sim --mode vanish --after $after: gone $after ms after the first byte)"
  start_sim vanish --after "$after"
  start=$EPOCHREALTIME
  set +e
  COMA=$pty "$keldro" 1 </dev/null >"$work/vanish.txt" 2>&1
  status=$?
  set -e
  end=$EPOCHREALTIME
  wait "$sim_pid" || true; sim_pid=
  awk -v s="$start" -v e="$end" -v st="$status" -v lines="$(wc -l <"$work/vanish.txt")" \
    'BEGIN { printf "lines printed %d, duration %.1f ms, exit status %d\n", lines, (e - s) * 1000, st }'
  sed 's/^/  | /' "$work/vanish.txt"
done

# The last takes only the guard-time escape (its guard 1050 ms): the path
# through "+++" end to end.  The pauses' own lengths are pause_bench's.
for args in "ok" "data" "data --no-ties --guard 1050"; do
  echo
  echo "== transcript, modem_sim --mode $args"
  start_sim $args
  set +e
  COMA=$pty "$keldro" 1 </dev/null >"$work/t.txt" 2>&1
  status=$?
  set -e
  stop_sim
  sed 's/^/  | /' "$work/t.txt"
  echo "  exit status $status"
done
