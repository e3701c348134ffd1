#!/bin/bash
# compare_outputs.sh BIN_DIR OUT_DIR
#
# Runs the programs of BIN_DIR (tabview with its module beside it,
# make_table, KELDRO, modem_sim, link_sim, linktest) through a fixed set of
# cases and keeps everything they give into OUT_DIR: standard output,
# standard error and exit status of each run, the pictures of the PNG
# display and the tables saved or written.  Two such folders, made by two
# builds, are compared with `diff -r`:
#
#   tools/compare_outputs.sh /path/to/old/bin /tmp/old
#   tools/compare_outputs.sh build/bin-of-this-tree /tmp/new
#   diff -r /tmp/old /tmp/new && echo "outputs unchanged"
#
# BIN_DIR may be a build tree: each program is looked for in BIN_DIR and
# in its folders viewer/, hangup/, linktest/ and sim/.
#
# Tables are named relative to the run's folder, so that messages naming
# them do not hold OUT_DIR.  linktest's runs are timed by the clock, so that
# their figures differ from run to run: for those, digits are written as
# '#', and of the tables they write only the length, the header lines and
# the record items are kept.
set -u

if [ $# -ne 2 ]; then
  echo "usage: compare_outputs.sh BIN_DIR OUT_DIR" >&2
  exit 2
fi
BIN=$(realpath "$1")
mkdir -p "$2" || exit 2
OUT=$(realpath "$2")
HERE=$(dirname "$(realpath "$0")")
SRC=$(dirname "$HERE")
WORK=$(mktemp -d)
SIM_PID=
cleanup() {
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

find_program() {
  local d
  for d in "$BIN" "$BIN/viewer" "$BIN/hangup" "$BIN/linktest" "$BIN/sim"; do
    if [ -f "$d/$1" ] && [ -x "$d/$1" ]; then echo "$d/$1"; return; fi
  done
  echo "compare_outputs.sh: no $1 in $BIN" >&2
  exit 2
}
TABVIEW=$(find_program tabview)
MAKE_TABLE=$(find_program make_table)
KELDRO=$(find_program KELDRO)
MODEM_SIM=$(find_program modem_sim)
LINK_SIM=$(find_program link_sim)
LINKTEST=$(find_program linktest)

# A clean environment for every run (more variables may follow).
RUN=(env -i PATH=/usr/bin:/bin HOME="$WORK" LANG=C.UTF-8 TERM=dumb)

# keep CASE_DIR COMMAND...: runs COMMAND (stdin from $INPUT, /dev/null when
# unset) in CASE_DIR and keeps stdout, stderr and the exit status there.
keep() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && timeout 120 "$@" <"${INPUT:-/dev/null}" >"$dir/stdout" 2>"$dir/stderr")
  echo $? >"$dir/status"
}

# ---------------------------------------------------------------- tables
TABLES=$OUT/tables
mkdir -p "$TABLES"
cp "$SRC/examples/example.tab" "$TABLES/example.tab"
"$MAKE_TABLE" --largest=steady "$TABLES/steady.tab"
"$MAKE_TABLE" --largest=scattered "$TABLES/scattered.tab"

list() { printf '%s\n' "$@" >"$WORK/list.txt"; "$MAKE_TABLE" "$WORK/list.txt" "$TABLES/$NAME.tab"; }
NAME=empty list "header1 An empty table" "header2 no records" "header3"
equal=("header1 All samples equal" "header2 500 ms each" "header3" "1000 BSI")
t=1000
for i in 1 2 3 4 5 6; do t=$((t + 500)); equal+=("$t CSI"); done
equal+=("$((t + 50)) ESI" "$((t + 1000)) BSC")
t=$((t + 1000))
for i in 1 2 3 4 5 6; do t=$((t + 500)); equal+=("$t CSC"); done
equal+=("$((t + 50)) ESC" "$((t + 1000)) BJI" "$((t + 1065)) EJI")
NAME=equal list "${equal[@]}"
NAME=single list "header1 One record per transfer" "header2" "header3" \
  "1000 BSI" "1440 CSI" "1500 ESI" "2500 BSC" "3600 CSC" "3650 ESC" "4650 BJI" "4715 EJI"
ticks=("header1 Samples on the 54 ms clock" "header2 18.2 Hz" "header3" "33239951 BSI")
t=33239951
for i in $(seq 1 20); do t=$((t + 54 * (7 + i % 5))); ticks+=("$t CSI"); done
ticks+=("$((t + 55)) ESI" "$((t + 1045)) BSC")
t=$((t + 1045))
for i in $(seq 1 20); do t=$((t + 55 * (12 + i % 7))); ticks+=("$t CSC"); done
ticks+=("$((t + 54)) ESC" "$((t + 1044)) BJI" "$((t + 1109)) EJI")
NAME=ticks list "${ticks[@]}"
head -c 700 "$SRC/examples/example.tab" >"$TABLES/cut.tab"
# Random bytes, the same every time (a linear congruential sequence).
LC_ALL=C awk 'BEGIN { s = 7; for (i = 0; i < 2000; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }' \
  >"$TABLES/random.tab"

# ---------------------------------------------------------------- tabview
for table in "$TABLES"/*.tab; do
  name=$(basename "$table" .tab)
  dir=$OUT/tabview/$name
  mkdir -p "$dir"
  cp "$table" "$dir/$name.tab"
  keep "$dir/summary" "${RUN[@]}" "$TABVIEW" "../$name.tab" /T
  keep "$dir/json" "${RUN[@]}" "$TABVIEW" "../$name.tab" /J
  for mode in 12 9 2 1; do
    keep "$dir/png-$mode" "${RUN[@]}" TABVIEW_DISPLAY=png:pictures TABVIEW_MODES=$mode \
      "$TABVIEW" "../$name.tab"
  done
  # The save dialogue: the default table, answers typed on standard input.
  answers=("y|run2|first run" "Y|RUN3.DAT|" "y|vantor|run4|x" "n" "a,b|y|run5|\xc3\xa9t\xc3\xa9" "y")
  for i in "${!answers[@]}"; do
    save=$dir/save-$i
    mkdir -p "$save"
    cp "$table" "$save/vantor.tab"
    printf "${answers[$i]//|/\\n}\n" >"$WORK/answers"
    INPUT=$WORK/answers keep "$save" "${RUN[@]}" TABVIEW_DISPLAY=png:pictures "$TABVIEW"
  done
done

# ---------------------------------------------------------------- KELDRO
# start_sim PROGRAM ARGS...: starts a simulator; its first line of output
# (the pseudo-terminal paths) goes to SIM_LINE.
start_sim() {
  "$@" >"$WORK/sim.out" 2>"$WORK/sim.err" &
  SIM_PID=$!
  local tries=0
  until [ -s "$WORK/sim.out" ] && grep -q $'\n' "$WORK/sim.out"; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -gt 300 ] && break
  done
  SIM_LINE=$(head -n 1 "$WORK/sim.out")
}
stop_sim() {
  kill "$SIM_PID" 2>/dev/null
  wait "$SIM_PID" 2>/dev/null
  SIM_PID=
}

K=$OUT/keldro
keep "$K/no-argument" "${RUN[@]}" "$KELDRO"
keep "$K/nine" "${RUN[@]}" "$KELDRO" 9
keep "$K/help" "${RUN[@]}" "$KELDRO" --help
keep "$K/version" "${RUN[@]}" "$KELDRO" --version
keep "$K/dte-300" "${RUN[@]}" DTE=300 "$KELDRO" 1
keep "$K/coma-malformed" "${RUN[@]}" COMA=e000 "$KELDRO" 1
keep "$K/no-port" "${RUN[@]}" COMA=/nonexistent-compare/tty "$KELDRO" 1
for mode in ok echo vanish data; do
  start_sim "$MODEM_SIM" --mode "$mode"
  keep "$K/modem-$mode" "${RUN[@]}" COMA="$SIM_LINE" "$KELDRO" 1
  stop_sim
done

# ---------------------------------------------------------------- linktest
L=$OUT/linktest
keep "$L/help" "${RUN[@]}" "$LINKTEST" --help
keep "$L/send-without-port" "${RUN[@]}" "$LINKTEST" send
keep "$L/unknown-word" "${RUN[@]}" "$LINKTEST" jump

# Digits as '#', of the output; the table's length, headers and items.
timed() {
  local f
  for f in "$1/stdout" "$1/stderr"; do
    # Whether the answerer's last frame reaches the sender before it goes
    # away depends on the moment too: both forms of that line count as one.
    sed -e 's/[0-9]/#/g' -e 's|/dev/pts/#*|/dev/pts/N|g' \
      -e 's/^The far end did not confirm the end of the run\.$/The far end confirmed the end of the run./' \
      "$f" >"$f.tmp" && mv "$f.tmp" "$f"
  done
  for f in "$1"/*.tab; do
    [ -e "$f" ] || continue
    {
      stat -c %s "$f"
      head -c 240 "$f" | fold -w 80
      echo
      tail -c +241 "$f" | od -An -v -w8 -c | cut -c 17-
    } | sed -e 's/[0-9]/#/g' >"$f.kept"
    rm -f "$f"
  done
}

link_run() {  # NAME SIM-OPTIONS -- ANSWER-OPTIONS -- SEND-OPTIONS
  local name=$1
  shift
  local sim=() answer=() send=()
  while [ "$1" != -- ]; do sim+=("$1"); shift; done
  shift
  while [ "$1" != -- ]; do answer+=("$1"); shift; done
  shift
  send=("$@")
  start_sim "$LINK_SIM" "${sim[@]}"
  local a=${SIM_LINE% *} b=${SIM_LINE#* }
  mkdir -p "$L/$name/answer" "$L/$name/send"
  keep "$L/$name/answer" "${RUN[@]}" "$LINKTEST" answer "$b" "${answer[@]}" &
  local answer_pid=$!
  sleep 0.5
  keep "$L/$name/send" "${RUN[@]}" "$LINKTEST" send "$a" "${send[@]}"
  wait "$answer_pid"
  stop_sim
  timed "$L/$name/answer"
  timed "$L/$name/send"
}
link_run direct --bps 115200 -- --speed 115200 -- --speed 115200 -n 6 --output run1 --title "Compared run"
link_run dialled --bps 57600 --delay 1 --at -- --speed 115200 --answer-call -- \
  --speed 115200 -n 2 --dial 5551234
link_run damaged --bps 115200 --drop-every 3000 -- --speed 115200 -- --speed 115200 -n 4

echo "$(find "$OUT" -type f | wc -l) files in $OUT"
