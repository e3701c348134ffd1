#!/bin/sh
# Installs the build tree BUILD into a temporary prefix, moves the whole
# prefix elsewhere and runs the installed programs from a third folder:
# tabview finds its table and its display module, KELDRO gives its usage
# note; with the module taken away, the one-line message names it, and
# auto gives the summary.
#   install_test.sh BUILD [CMAKE]
set -eu
build=$1
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
p=$work/moved
mkdir "$work/elsewhere"
cd "$work/elsewhere"

for f in bin/tabview bin/KELDRO share/man/man1/tabview.1.gz share/man/man1/KELDRO.1.gz \
         bin/modem_sim bin/link_sim share/man/man1/modem_sim.1.gz share/man/man1/link_sim.1.gz \
         bin/linktest lib/systemd/system/linktest-answer@.service \
         share/man/man5/tabview-table.5.gz share/doc/tabview/README.md \
         share/doc/tabview/LICENSE share/doc/tabview/examples/example.tab; do
  [ -f "$p/$f" ] || fail "$f not installed"
done
module=$(find "$p/lib" -name tabview-screens.so)
[ -n "$module" ] || fail "no display module below $p/lib"
case $module in */tabview/tabview-screens.so) ;; *) fail "module at $module";; esac
gzip -t "$p/share/man/man1/tabview.1.gz" || fail "tabview.1.gz is no gzip file"

# The simulators run from anywhere.
"$p/bin/link_sim" --help | grep -q -- '--rates LIST' || fail "link_sim --help"
"$p/bin/modem_sim" --help | grep -q -- 'ignore-hangup' || fail "modem_sim --help"

# The summary of the example table, text only.
"$p/bin/tabview" "$p/share/doc/tabview/examples/example" /T >summary.txt 2>err.txt ||
  fail "tabview /T: exit status $?: $(cat err.txt)"
grep -q '^1K recs:  60 ' summary.txt || fail "no summary: $(cat summary.txt)"
grep -q 'Line turnaround time:' summary.txt || fail "no turnaround line"

# The charts in the terminal, from the module (keys are not waited for
# when standard input is no terminal): the alternate screen, half blocks.
TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=16 \
  "$p/bin/tabview" "$p/share/doc/tabview/examples/example" </dev/null >screens.txt 2>err.txt ||
  fail "tabview in the terminal: exit status $?: $(cat err.txt)"
[ ! -s err.txt ] || fail "tabview in the terminal said: $(cat err.txt)"
grep -q "$(printf '\033\\[?1049h')" screens.txt || fail "no alternate screen"
grep -q '▀' screens.txt || fail "no half blocks in the terminal output"

# KELDRO without an argument: banner, usage note, exit status 99.
status=0
"$p/bin/KELDRO" >usage.txt 2>&1 || status=$?
[ "$status" -eq 99 ] || fail "KELDRO: exit status $status"
grep -q '^KELDRO port_no   as in KELDRO 3$' usage.txt || fail "KELDRO: $(cat usage.txt)"
# ... and the same as keldro, a link in lower case, with its manual page.
[ "$(readlink "$p/bin/keldro")" = KELDRO ] || fail "bin/keldro is no link to KELDRO"
[ "$(readlink "$p/share/man/man1/keldro.1.gz")" = KELDRO.1.gz ] || fail "no keldro(1)"
status=0
"$p/bin/keldro" >usage-lower.txt 2>&1 || status=$?
[ "$status" -eq 99 ] && cmp -s usage.txt usage-lower.txt || fail "keldro: $(cat usage-lower.txt)"

# Without the module: one line that names it, exit status 5.
mv "$module" "$work/module-away"
status=0
TABVIEW_DISPLAY=terminal "$p/bin/tabview" "$p/share/doc/tabview/examples/example" \
  </dev/null >/dev/null 2>err.txt || status=$?
[ "$status" -eq 5 ] || fail "without the module: exit status $status"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "without the module: $(cat err.txt)"
grep -q '^tabview: cannot load the window and terminal displays: .*/tabview/tabview-screens.so' err.txt ||
  fail "without the module: $(cat err.txt)"
# ... and with auto where a desktop is named: the summary, and one line
# that names the package.
status=0
TABVIEW_DISPLAY=auto DISPLAY=:0 "$p/bin/tabview" "$p/share/doc/tabview/examples/example" \
  </dev/null >summary-only.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "auto without the module: exit status $status"
cmp -s summary.txt summary-only.txt || fail "auto without the module: $(cat summary-only.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q 'package tabview-screens' err.txt ||
  fail "auto without the module: $(cat err.txt)"
echo "installed, moved and run: $p"
