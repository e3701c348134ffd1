#!/bin/sh
# How often the sender hears the far end confirm the goodbye: RUNS runs of
# "linktest send -n 1" against "linktest answer" over link_sim at 2400 bps.
#   linktest/bench/goodbye_trial.sh [BUILD_DIR] [RUNS]
set -u
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
linktest=$build/linktest/linktest
sim=$build/sim/link_sim
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
"$sim" --bps 2400 > "$work/paths" &
sim_pid=$!
i=0
while [ ! -s "$work/paths" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
read -r a b < "$work/paths"
confirmed=0
i=0
while [ $i -lt "$runs" ]; do
  i=$((i + 1))
  rm -f "$work"/*.tab
  (cd "$work" && "$linktest" answer "$b" --speed 19200 > answer.out 2>&1) &
  answer_pid=$!
  (cd "$work" && "$linktest" send "$a" --speed 19200 -n 1 --output "run$i" > send.out 2>&1)
  wait "$answer_pid"
  if grep -q "The far end confirmed the end of the run." "$work/send.out"; then
    confirmed=$((confirmed + 1))
  fi
done
echo "confirmed $confirmed of $runs"
