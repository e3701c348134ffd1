#!/bin/sh
# linktest report of a made-up 1000-call campaign (after ./build.sh):
#  1. the page's size (target: under 2 MB);
#  2. the whole `linktest report DIR --html FILE` process, beside
#     matplotlib drawing one strip chart of the same campaign (the
#     handshake times per arm, to SVG), measured in turn by hyperfine.
# matplotlib is for this comparison only (python3-matplotlib); without it
# the report alone is timed.
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
lt=$build/linktest/linktest
make=$build/linktest/make_campaign
work=$(mktemp -d /tmp/report_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$make" "$work/c1000" --arms 2 --calls 500 --seed 4 >/dev/null
"$lt" report "$work/c1000" --html "$work/report.html" >/dev/null
echo "== 1. size: $(wc -c <"$work/report.html") bytes for $(($(wc -l <"$work/c1000/campaign.jsonl") - 1)) calls"

cat >"$work/strip.py" <<'PY'
import json, math, sys
import matplotlib
matplotlib.use("svg")
import matplotlib.pyplot as plt
calls = [json.loads(l) for l in open(sys.argv[1])][1:]
arms = sorted({c["arm"] for c in calls})
fig, ax = plt.subplots(figsize=(7.2, 3))
for i, arm in enumerate(arms):
    v = [c["handshake_ms"] / 1000 for c in calls if c["arm"] == arm and c["handshake_ms"] is not None]
    x = [i + ((k * 0.618034) % 1 - 0.5) * 0.5 for k in range(len(v))]
    ax.scatter(x, v, s=9, alpha=0.55)
    s = sorted(v)
    for p in (0.5, 0.95):
        ax.hlines(s[max(0, math.ceil(p * len(s)) - 1)], i - 0.3, i + 0.3, colors="k")
ax.set_xticks(range(len(arms)), arms)
ax.set_ylabel("handshake (s)")
fig.savefig(sys.argv[2])
PY
echo "== 2. time: the report, and matplotlib drawing one strip chart"
if /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
  hyperfine --warmup 2 --runs 20 -N \
    "$lt report $work/c1000 --html $work/report.html" \
    "/usr/bin/python3 $work/strip.py $work/c1000/campaign.jsonl $work/strip.svg"
else
  echo "(python3-matplotlib is not installed: the report alone)"
  hyperfine --warmup 2 --runs 20 -N "$lt report $work/c1000 --html $work/report.html"
fi
