#!/usr/bin/env bash
# quendrel-render as a user runs it: the files it writes, its exit codes and messages.
set -euo pipefail
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The default view: a PNG of the window's drawing area, 769 x 559.
"$render" -o "$work/default.png" || fail "default render exited $?"
file "$work/default.png" | grep -q 'PNG image data, 769 x 559, 8-bit/color RGB' ||
  fail "default.png is not a 769x559 RGB PNG"

# Counts: W*H bytes, 0 on row 0 and column 0, the known pixels of the default view.
"$render" --format counts -o "$work/default.counts"
[ "$(stat -c %s "$work/default.counts")" -eq $((769 * 559)) ] || fail "counts size"
byte() { od -An -tu1 -j "$1" -N1 "$work/default.counts" | tr -d ' '; }
[ "$(byte 0)" = 0 ] || fail "pixel (0,0) was written"
[ "$(byte $((1 * 769 + 1)))" = 1 ] || fail "pixel (1,1) is not count 1"
[ "$(byte $((261 * 769 + 461)))" = 100 ] || fail "pixel (461,261) is not count 100"
[ "$(byte $((300 * 769 + 300)))" = 17 ] || fail "pixel (300,300) is not count 17"

# An overflow writes what was drawn and says so.
status=0
"$render" --delta 1e38 --size 4x12 -o "$work/over.png" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "overflow exited $status"
[ "$(cat "$work/err")" = "Gleitkommaüberlauf." ] || fail "overflow message: $(cat "$work/err")"
[ -s "$work/over.png" ] || fail "overflow wrote no picture"

# A bad command line: one line naming it, exit 2, no file.
status=0
"$render" --a -2,3 -o "$work/bad.png" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "bad number exited $status"
[ "$(cat "$work/err")" = "quendrel-render: '-2,3' ist kein gültiger Gleitkommawert." ] ||
  fail "bad number message: $(cat "$work/err")"
[ ! -e "$work/bad.png" ] || fail "a bad command line wrote a file"

# A number that the conversion takes but a double cannot hold.
status=0
"$render" --delta 1E4932 -o "$work/bad.png" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "number beyond double exited $status"
[ "$(cat "$work/err")" = "quendrel-render: Gleitkommaüberlauf." ] ||
  fail "number beyond double message: $(cat "$work/err")"
[ ! -e "$work/bad.png" ] || fail "a number beyond double wrote a file"

# An unwritable path: an error, exit 1, nothing left behind.
status=0
"$render" -o "$work/missing/dir/x.png" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "unwritable path exited $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "unwritable path message is not one line"
[ -z "$(ls "$work" | grep -v -e default -e over -e err)" ] || fail "left files: $(ls "$work")"

# --describe prints the view and draws nothing.
"$render" --describe -o "$work/none.png" >"$work/out"
grep -q '^a      -2.2999999999999998 (-0x1.2666666666666p+1)$' "$work/out" || fail "describe a"
grep -q '^size   769 x 559$' "$work/out" || fail "describe size"
# The window's conversion, not C's: this delta rounds to the double below the nearest one.
"$render" --describe --separator , --a ' -2,3 ' --b 1E-320 --delta 0,60429356108560911 >"$work/out"
grep -q '^a      -2.2999999999999998 (-0x1.2666666666666p+1)$' "$work/out" || fail "describe -2,3"
grep -q '^b      9.9998886718268301e-321 (0x0.00000000007e8p-1022)$' "$work/out" ||
  fail "describe subnormal b: $(grep '^b' "$work/out")"
grep -q '^delta  0.60429356108560905 (0x1.3565f73417966p-1)$' "$work/out" ||
  fail "describe delta: $(grep '^delta' "$work/out")"
[ ! -e "$work/none.png" ] || fail "describe wrote a file"

"$render" --help | grep -q -- '--format FORMAT' || fail "help"

[ "$failures" -eq 0 ] && echo "quendrel-render: all checks passed"
exit "$failures"
