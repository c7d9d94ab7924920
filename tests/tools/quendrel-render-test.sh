#!/usr/bin/env bash
# quendrel-render as a user runs it: the files it writes, its exit codes and messages.
set -euo pipefail
render=$(realpath "$1")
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
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
[ "$(byte "$work/default.counts" 0)" = 0 ] || fail "pixel (0,0) was written"
[ "$(byte "$work/default.counts" $((1 * 769 + 1)))" = 1 ] || fail "pixel (1,1) is not count 1"
[ "$(byte "$work/default.counts" $((261 * 769 + 461)))" = 100 ] || fail "pixel (461,261) is not count 100"
[ "$(byte "$work/default.counts" $((300 * 769 + 300)))" = 17 ] || fail "pixel (300,300) is not count 17"

# An overflow writes what was drawn and says so: column 1 up to the point 0 + 3.4·10³⁸ i.
status=0
"$render" --delta 1e38 --size 4x12 -o "$work/over.png" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "overflow exited $status"
[ "$(cat "$work/err")" = "Gleitkommaüberlauf." ] || fail "overflow message: $(cat "$work/err")"
file "$work/over.png" | grep -q 'PNG image data, 4 x 12' || fail "overflow wrote no picture"
status=0
"$render" --a 0 --b 0 --delta 1e38 --size 4x12 --format counts -o "$work/over.counts" 2>/dev/null ||
  status=$?
[ "$status" -eq 1 ] || fail "overflow of counts exited $status"
[ "$(byte "$work/over.counts" $((4 * 4 + 1)))" = 1 ] || fail "pixel (1,4) before the overflow lost"
[ "$(byte "$work/over.counts" $((5 * 4 + 1)))" = 0 ] || fail "pixel (1,5) of the overflow written"

# Every failure: its exit status, one line naming it, and nothing left in the directory where
# the file was to go, under its name or any other. Each runs in a directory of its own.
# Usage: expect_failure STATUS MESSAGE ARGUMENT...
expect_failure() {
  local expected=$1 message=$2
  shift 2
  local dir="$work/case"
  rm -rf "$dir" && mkdir "$dir"
  local status=0
  (cd "$dir" && exec "$render" "$@" 2>"$work/err") || status=$?
  [ "$status" -eq "$expected" ] || fail "$* exited $status, not $expected"
  [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(cat "$work/err")" = "quendrel-render: $message" ] ||
    fail "$*: said '$(cat "$work/err")', not '$message'"
  [ -z "$(ls -A "$dir")" ] || fail "$*: left $(ls -A "$dir")"
}
huge=2147483647x2147483647
expect_failure 2 "unknown option '--colour'" --colour red -o x.png
expect_failure 2 "unknown option 'x.png'" x.png
expect_failure 2 "unknown option '-'" -o x.png -
expect_failure 2 "--a: a value is missing" -o x.png --a
expect_failure 2 "--a: a value is missing" -o x.png --a --delta 0.1
expect_failure 2 "-o: a value is missing" -o
expect_failure 2 "--size: a value is missing" -o x.png --size
expect_failure 2 "--separator: a value is missing" -o x.png --separator
expect_failure 2 "--output: the file name is empty" --output=
expect_failure 2 "--describe takes no value" --describe=no
expect_failure 2 "--format: 'jpeg' is neither png nor counts" --format jpeg -o x.png
expect_failure 2 "'-2,3' ist kein gültiger Gleitkommawert." --a -2,3 -o x.png
expect_failure 2 "'1\\x0A2' ist kein gültiger Gleitkommawert." --b $'1\n2' -o x.png
expect_failure 2 "'\\x09\\x1B[31m' ist kein gültiger Gleitkommawert." --b $'\t\e[31m' -o x.png
expect_failure 2 "Gleitkommaüberlauf." --delta 1E4932 -o x.png
expect_failure 2 "--separator: ',,' is not a single character" --separator ,, -o x.png
for size in 0x10 10x0 -5x10 10x-1 10 x 2147483648x1 10x10x10 " 10x10"; do
  expect_failure 2 "--size: '$size' is not a size WxH of positive whole numbers" --size "$size" -o x.png
done
expect_failure 2 "--size: 1000001x1 is too large for a PNG (at most 1000000 pixels a side and \
1431655765 in all); --format counts takes it" --size 1000001x1 -o x.png
expect_failure 2 "--size: 40000x40000 is too large for a PNG (at most 1000000 pixels a side and \
1431655765 in all); --format counts takes it" --size 40000x40000 -o x.png
memory=$(($(getconf _PHYS_PAGES) * $(getconf PAGESIZE) / 1048576))
expect_failure 2 "--size: $huge needs 4398046507009 MiB of memory, more than the $memory MiB this \
machine has" --size $huge --format counts -o x.counts
expect_failure 1 "cannot write missing/x.png: No such file or directory" -o missing/x.png
expect_failure 1 "cannot write .: Is a directory" -o .
expect_failure 1 "cannot write the standard output: No space left on device" --help >/dev/full
expect_failure 1 "cannot write the standard output: No space left on device" --describe >/dev/full

# A file that is not a directory cannot hold one.
touch "$work/plain"
status=0
"$render" -o "$work/plain/x.png" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -qx "quendrel-render: cannot write $work/plain/x.png: Not a directory" \
  "$work/err" || fail "through a plain file: $status, $(cat "$work/err")"

# A write that fails part-way (here beyond the file size limit) leaves the file that was there
# as it was, and no other.
mkdir "$work/limit"
echo old >"$work/limit/view.counts"
status=0
(cd "$work/limit" && ulimit -f 16 && trap '' XFSZ && exec "$render" --format counts -o view.counts \
  2>"$work/err") || status=$?
[ "$status" -eq 1 ] || fail "a failed write exited $status"
grep -qx "quendrel-render: cannot write view.counts: File too large" "$work/err" ||
  fail "a failed write said $(cat "$work/err")"
[ "$(ls -A "$work/limit")" = view.counts ] && [ "$(cat "$work/limit/view.counts")" = old ] ||
  fail "a failed write left $(ls -A "$work/limit")"

# The temporary file has a name of its own: files beside the output, whatever their names,
# are not touched, and the finished file has the permissions of any new file.
mkdir "$work/beside"
for name in view.png.part view.png.tmp view.png.XXXXXX view.png~; do echo mine >"$work/beside/$name"; done
(cd "$work/beside" && umask 027 && exec "$render" --size 8x8 -o view.png) || fail "render beside files"
for name in view.png.part view.png.tmp view.png.XXXXXX view.png~; do
  [ "$(cat "$work/beside/$name")" = mine ] || fail "$name was touched"
done
[ "$(ls -A "$work/beside" | wc -l)" -eq 5 ] || fail "left beside: $(ls -A "$work/beside")"
[ "$(stat -c %a "$work/beside/view.png")" = 640 ] || fail "view.png has mode $(stat -c %a "$work/beside/view.png")"

# A pipe is written into, not replaced. (Devices are left out here: a quendrel-render that
# replaced them, run as root, would break the machine's /dev.)
mkfifo "$work/pipe"
timeout 10 cat "$work/pipe" >"$work/piped.png" &
reader=$!
"$render" --size 8x8 -o "$work/pipe" || fail "writing into a pipe exited $?"
wait "$reader" || fail "the pipe's reader got no end of file"
[ -p "$work/pipe" ] || fail "the pipe was replaced"
file "$work/piped.png" | grep -q 'PNG image data, 8 x 8' || fail "nothing came through the pipe"
"$render" --size 8x8 -o /proc/self/fd/1 | file - | grep -q 'PNG image data, 8 x 8' ||
  fail "nothing came through the standard output"

# Terminated while it draws, it leaves no temporary file behind.
mkdir "$work/term"
(cd "$work/term" && exec "$render" --a -0.75 --b -0.1 --delta 1e-7 --size 16000x16000 \
  --format counts -o view.counts) &
drawing=$!
started() { [ -n "$(ls -A "$work/term")" ]; }
for _ in $(seq 100); do started && break; sleep 0.1; done
kill -TERM "$drawing"
status=0
wait "$drawing" || status=$?
[ "$status" -eq 143 ] || fail "terminated render exited $status"
[ -z "$(ls -A "$work/term")" ] || fail "a terminated render left $(ls -A "$work/term")"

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
