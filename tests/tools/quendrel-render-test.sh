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
file "$work/default.png" | grep -q 'PNG image data, 769 x 559, 4-bit colormap' ||
  fail "default.png is not a 769x559 PNG of 4-bit palette indices"

# Counts: W*H bytes, 0 on row 0 and column 0, the known pixels of the default view.
"$render" --format counts -o "$work/default.counts"
[ "$(stat -c %s "$work/default.counts")" -eq $((769 * 559)) ] || fail "counts size"
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
[ "$(byte "$work/default.counts" 0)" = 0 ] || fail "pixel (0,0) was written"
[ "$(byte "$work/default.counts" $((1 * 769 + 1)))" = 1 ] || fail "pixel (1,1) is not count 1"
[ "$(byte "$work/default.counts" $((261 * 769 + 461)))" = 100 ] || fail "pixel (461,261) is not count 100"
[ "$(byte "$work/default.counts" $((300 * 769 + 300)))" = 17 ] || fail "pixel (300,300) is not count 17"

# Any number of threads draws the same picture.
for threads in 1 3; do
  "$render" --threads "$threads" -o "$work/threads-$threads.png"
  "$render" --threads "$threads" --a -0.2 --b -0.2 --delta 0.0005 --format counts \
    -o "$work/threads-$threads.counts"
done
cmp -s "$work/threads-1.png" "$work/default.png" || fail "one thread drew another picture"
cmp -s "$work/threads-3.png" "$work/default.png" || fail "three threads drew another picture"
cmp -s "$work/threads-1.counts" "$work/threads-3.counts" || fail "three threads counted otherwise"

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

# Whether the program said one line, the message; the memory available, which changes from
# moment to moment, is given as "*".
said_only() {
  [ "$(wc -l <"$work/err")" -eq 1 ] &&
    [ "$(sed -E 's/than the [0-9]+ MiB available/than the * MiB available/' "$work/err")" = "$1" ]
}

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
  said_only "quendrel-render: $message" || fail "$*: said '$(cat "$work/err")', not '$message'"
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

# QUENDREL_KERNEL chooses the kernel, which --describe names; every kernel this processor runs
# draws the same pictures. A kernel it cannot run, and every processor lacks the x86 or the arm
# kernels, is refused in one line before anything is drawn, as is a word that names none.
unrun=""
for kernel in x87 avx2 avx512 neon; do
  export QUENDREL_KERNEL=$kernel
  if "$render" --describe >"$work/out" 2>"$work/err"; then
    grep -qx "kernel $kernel" "$work/out" || fail "--describe does not name the $kernel kernel"
    "$render" -o "$work/kernel.png"
    cmp -s "$work/kernel.png" "$work/default.png" || fail "the $kernel kernel drew another picture"
    "$render" --a -0.2 --b -0.2 --delta 0.0005 --format counts -o "$work/kernel.counts"
    cmp -s "$work/kernel.counts" "$work/threads-1.counts" ||
      fail "the $kernel kernel counted otherwise"
  else
    unrun=$kernel
    expect_failure 2 "QUENDREL_KERNEL='$kernel': this processor cannot run that kernel" -o x.png
  fi
done
[ -n "$unrun" ] || fail "this processor runs the x86 and the arm kernels alike"
export QUENDREL_KERNEL=$unrun
status=0
"$render" --describe >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$work/out" ] || fail "described with the $unrun kernel: $status"
export QUENDREL_KERNEL=AVX2
expect_failure 2 "QUENDREL_KERNEL='AVX2' names no kernel (auto, x87, avx2, avx512 or neon)" -o x.png
export QUENDREL_KERNEL=$'avx2\nx87'
expect_failure 2 "QUENDREL_KERNEL='avx2\\x0Ax87' names no kernel (auto, x87, avx2, avx512 or neon)" \
  -o x.png
unset QUENDREL_KERNEL
"$render" --describe >"$work/unset"
grep -qE '^kernel (x87|avx2|avx512|neon)$' "$work/unset" || fail "--describe names no kernel"
for setting in auto ""; do
  QUENDREL_KERNEL=$setting "$render" --describe | cmp -s - "$work/unset" ||
    fail "QUENDREL_KERNEL='$setting' is not the default"
done
expect_failure 2 "--format: 'jpeg' is neither png nor counts" --format jpeg -o x.png
expect_failure 2 "'-2,3' ist kein gültiger Gleitkommawert." --a -2,3 -o x.png
expect_failure 2 "'1\\x0A2' ist kein gültiger Gleitkommawert." --b $'1\n2' -o x.png
expect_failure 2 "'\\x09\\x1B[31m' ist kein gültiger Gleitkommawert." --b $'\t\e[31m' -o x.png
expect_failure 2 "Gleitkommaüberlauf." --delta 1E4932 -o x.png
expect_failure 2 "--separator: ',,' is not a single character" --separator ,, -o x.png
for separator in 0 9 + - e E " "; do
  expect_failure 2 "--separator: '$separator' cannot be the separator, it is part of a number's text" \
    --separator "$separator" --a 1e5 -o x.png
done

for size in 0x10 10x0 -5x10 10x-1 10 x 2147483648x1 10x10x10 " 10x10"; do
  expect_failure 2 "--size: '$size' is not a size WxH of positive whole numbers" --size "$size" -o x.png
done
expect_failure 2 "--size: $huge needs 4398046523393 MiB of memory, more than the * MiB available" \
  --size $huge --format counts -o x.counts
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
timeout 120 cat "$work/pipe" >"$work/piped.png" &
reader=$!
"$render" --size 8x8 -o "$work/pipe" || fail "writing into a pipe exited $?"
wait "$reader" || fail "the pipe's reader got no end of file"
[ -p "$work/pipe" ] || fail "the pipe was replaced"
file "$work/piped.png" | grep -q 'PNG image data, 8 x 8' || fail "nothing came through the pipe"
"$render" --size 8x8 -o /proc/self/fd/1 | file - | grep -q 'PNG image data, 8 x 8' ||
  fail "nothing came through the standard output"

# A view that takes many seconds of processor time to draw.
long_view=(--a -0.75 --b -0.1 --delta 1e-7 --size 16000x16000 --format counts)

# Ended by a signal while it draws, also one that no program can catch, it leaves nothing
# behind. The drawing has begun once the program holds its unnamed output file open.
holds_output() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "$work/term/"; }
for signal in TERM QUIT USR1 ALRM XCPU KILL; do
  rm -rf "$work/term" && mkdir "$work/term"
  (cd "$work/term" && ulimit -c 0 && exec "$render" "${long_view[@]}" -o view.counts) &
  drawing=$!
  deadline=$((SECONDS + 120))
  until holds_output "$drawing" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
  kill "-$signal" "$drawing"
  status=0
  wait "$drawing" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: the render exited $status"
  [ -z "$(ls -A "$work/term")" ] || fail "SIG$signal: the render left $(ls -A "$work/term")"
done

# A refusal of an existing file comes before the drawing: under a limit of one second of
# processor time the long view could not be drawn. The folder is as it was afterwards, every
# file with its contents, permissions, owner and inode.
snapshot() {
  (cd "$1" && find . -printf '%p %y %m %U %G %n %i %s %l\n' | sort &&
    find . -type f -exec md5sum {} + | sort)
}
# Usage: expect_refused MESSAGE FILE [RUNNER...]; FILE in $work/refuse, which the caller made.
expect_refused() {
  local message=$1 file=$2
  shift 2
  local before status=0
  before=$(snapshot "$work/refuse")
  (cd "$work/refuse" && ulimit -t 1 && exec "$@" "$render" "${long_view[@]}" -o "$file" \
    2>"$work/err") || status=$?
  [ "$status" -eq 1 ] || fail "$file: exited $status, not 1"
  said_only "quendrel-render: $message" || fail "$file: said '$(cat "$work/err")', not '$message'"
  [ "$(snapshot "$work/refuse")" = "$before" ] || fail "$file: the folder changed"
}
fresh_folder() { rm -rf "$work/refuse" && mkdir "$work/refuse" && chmod "${1:-755}" "$work/refuse"; }

fresh_folder
echo old >"$work/refuse/protected.png" && chmod 444 "$work/refuse/protected.png"
expect_refused "cannot write protected.png: Permission denied" protected.png

# The same for a user other than root: another user's file, in a folder everybody may write,
# and a file that cannot be changed at all. The program is copied where that user reaches it.
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  cp "$render" "$work/quendrel-render" && chmod 755 "$work/quendrel-render"
  render_as_root=$render
  render=$work/quendrel-render
  fresh_folder 777
  echo old >"$work/refuse/roots.png"
  expect_refused "cannot write roots.png: Permission denied" roots.png "${nobody[@]}"
  fresh_folder
  echo old >"$work/refuse/immutable.png"
  if chattr +i "$work/refuse/immutable.png" 2>/dev/null; then
    expect_refused "cannot write immutable.png: Operation not permitted" immutable.png
    chattr -i "$work/refuse/immutable.png"
  else
    echo "skipped: this file system has no immutable files"
  fi

  # In a folder with the sticky bit, another user's file that the user may write is
  # overwritten in place: its owner, mode and inode stay.
  fresh_folder 1777
  echo old >"$work/refuse/shared.png" && chmod 666 "$work/refuse/shared.png"
  inode=$(stat -c %i "$work/refuse/shared.png")
  (cd "$work/refuse" && exec "${nobody[@]}" "$render" --size 8x8 -o shared.png) ||
    fail "writing another user's file in a sticky folder exited $?"
  file "$work/refuse/shared.png" | grep -q 'PNG image data, 8 x 8' || fail "shared.png not written"
  [ "$(stat -c '%i %U %a' "$work/refuse/shared.png")" = "$inode root 666" ] ||
    fail "shared.png became $(stat -c '%i %U %a' "$work/refuse/shared.png")"
  [ "$(ls -A "$work/refuse")" = shared.png ] || fail "left beside shared.png: $(ls -A "$work/refuse")"
  render=$render_as_root
else
  echo "skipped: the cases of other users' files need root"
fi

# An existing file keeps its permissions; a file with other names is written in place, so
# that every name shows the new picture; a symbolic link is followed to its file and stays a
# link, also one that leads nowhere yet.
mkdir "$work/kept" && cd "$work/kept"
echo old >own.png && chmod 604 own.png
echo old >linked.png && ln linked.png other-name.png
ln -s sub/real.png link.png && mkdir sub && ln -s ../nowhere.png sub/dangling.png
cd - >/dev/null
for name in own.png linked.png link.png sub/dangling.png; do
  (cd "$work/kept" && exec "$render" --size 8x8 -o "$name") || fail "writing $name exited $?"
done
for name in own.png linked.png other-name.png sub/real.png nowhere.png; do
  file "$work/kept/$name" | grep -q 'PNG image data, 8 x 8' || fail "$name: $(file "$work/kept/$name")"
done
[ "$(stat -c %a "$work/kept/own.png")" = 604 ] || fail "own.png has mode $(stat -c %a "$work/kept/own.png")"
[ "$(stat -c %h "$work/kept/linked.png")" = 2 ] && [ "$work/kept/linked.png" -ef "$work/kept/other-name.png" ] ||
  fail "the hard link was split"
[ -L "$work/kept/link.png" ] && [ -L "$work/kept/sub/dangling.png" ] || fail "a link was replaced"
[ -z "$(find "$work/kept" -name '.quendrel-*')" ] || fail "left $(find "$work/kept" -name '.quendrel-*')"

# Any name the file system takes works: 255 bytes, one more is too long.
name255=$(printf 'v%.0s' $(seq 251)).png
(cd "$work/kept" && exec "$render" --size 8x8 -o "$name255") || fail "a 255-byte name: exited $?"
file "$work/kept/$name255" | grep -q 'PNG image data, 8 x 8' || fail "a 255-byte name was not written"
expect_failure 1 "cannot write v$name255: File name too long" --size 8x8 -o "v$name255"

# A PNG wider than libpng's own limit of a million pixels.
"$render" --size 1000001x2 -o "$work/wide.png" || fail "a PNG 1000001 pixels wide exited $?"
file "$work/wide.png" | grep -q 'PNG image data, 1000001 x 2' || fail "wide.png: $(file "$work/wide.png")"

# Beyond the file size limit, the program says so in one line and leaves nothing.
mkdir "$work/limit-png"
status=0
(cd "$work/limit-png" && ulimit -f 16 && exec "$render" --size 6000x6000 -o limit.png 2>"$work/err") ||
  status=$?
[ "$status" -eq 1 ] && said_only "quendrel-render: cannot write limit.png: File too large" ||
  fail "beyond the file size limit: $status, $(cat "$work/err")"
[ -z "$(ls -A "$work/limit-png")" ] || fail "beyond the file size limit: left $(ls -A "$work/limit-png")"

# Whether the program is built with AddressSanitizer. ldd's output is taken whole before grep
# reads it: piped, grep -q would stop at the first match and ldd, writing on, would die of
# SIGPIPE now and then, which pipefail makes the answer.
under_asan() { grep -q libasan <<<"$(ldd "$render")"; }

# Everything a render holds is counted against the memory available and taken before it
# draws. (AddressSanitizer reserves more address space than any such limit allows.)
if under_asan; then
  echo "skipped: address space limits under AddressSanitizer"
else
  status=0
  (ulimit -v 1500000 && cd "$work" && exec "$render" --size 2000000000x1000 -o x.png 2>"$work/err") ||
    status=$?
  [ "$status" -eq 2 ] &&
    said_only "quendrel-render: --size: 2000000000x1000 needs 5723 MiB of memory, more than the * MiB available" ||
    fail "under an address space limit: $status, $(cat "$work/err")"
  [ ! -e "$work/x.png" ] || fail "under an address space limit: x.png was written"
  # A PNG is drawn a band at a time: this one's counts alone would take 256 MiB.
  (ulimit -v 250000 && exec "$render" --a 2.1 --b 0 --delta 1e-5 --size 16384x16384 \
    -o "$work/streamed.png") || fail "a PNG larger than the address space limit exited $?"
  file "$work/streamed.png" | grep -q 'PNG image data, 16384 x 16384' ||
    fail "the PNG larger than the address space limit: $(file "$work/streamed.png")"
  rm -f "$work/streamed.png"
  # A double a row: a column of a hundred million pixels takes 859 MiB, and no more.
  (ulimit -v 1100000 && exec "$render" --size 1x100000000 --format counts -o "$work/tall.counts") ||
    fail "a tall column under an address space limit exited $?"
  [ "$(stat -c %s "$work/tall.counts")" -eq 100000000 ] || fail "the tall column is incomplete"
  rm -f "$work/tall.counts"
fi

# -o - is the standard output, which takes no picture when it is a terminal.
(cd "$work" && exec "$render" --size 8x8 -o -) | file - | grep -q 'PNG image data, 8 x 8' || fail "-o - wrote no PNG"
status=0
script -qec "$render --size 8x8 -o -" /dev/null >"$work/terminal" || status=$?
[ "$status" -eq 1 ] && grep -q "^quendrel-render: cannot write the standard output: a terminal takes \
no binary picture" "$work/terminal" || fail "a PNG onto a terminal: $status, $(cat "$work/terminal")"

# On a file system without unnamed files the temporary file has a name of its own, which is
# given to the output when complete and removed when the program is terminated.
if [ -n "${NO_UNNAMED_FILES:-}" ] && ! under_asan; then
  mkdir "$work/named"
  (cd "$work/named" && LD_PRELOAD=$NO_UNNAMED_FILES exec "$render" --size 8x8 -o view.png) ||
    fail "without unnamed files: exited $?"
  [ "$(ls -A "$work/named")" = view.png ] || fail "without unnamed files: left $(ls -A "$work/named")"
  file "$work/named/view.png" | grep -q 'PNG image data, 8 x 8' || fail "without unnamed files: no PNG"
  rm "$work/named/view.png"
  (cd "$work/named" && LD_PRELOAD=$NO_UNNAMED_FILES exec "$render" "${long_view[@]}" -o view.counts) &
  drawing=$!
  deadline=$((SECONDS + 120))
  until [ -n "$(ls -A "$work/named")" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
  ls -A "$work/named" | grep -q '^\.quendrel-' || fail "without unnamed files: no named temporary file"
  kill -TERM "$drawing"
  wait "$drawing" || true
  [ -z "$(ls -A "$work/named")" ] || fail "without unnamed files: a terminated render left $(ls -A "$work/named")"
else
  echo "skipped: a file system without unnamed files"
fi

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

# A view whose last column lies beyond the double range is told in one line, and nothing else;
# a side of INT_MAX pixels is described at once.
status=0
"$render" --describe --delta 1e306 --size 2000x10 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && said_only "Gleitkommaüberlauf." && [ ! -s "$work/out" ] ||
  fail "describing an overflowing view: $status, $(cat "$work/out" "$work/err")"
"$render" --describe --size 2147483647x1 |
  grep -qx 'real   -2.2999999999999998 ... 10737416.151837634 (columns 1 to 2147483647)' ||
  fail "describing 2147483647 columns"

# A PNG names its view, and --view-of draws it again, at another size if asked; the options
# given beside it win.
"$render" --separator , --a -0,75 --b -0,1 --delta 0,0002 --size 60x40 -o "$work/view.png"
"$render" --view-of "$work/view.png" --size 60x40 --format counts -o "$work/again.counts"
"$render" --separator , --a -0,75 --b -0,1 --delta 0,0002 --size 60x40 --format counts \
  -o "$work/view.counts"
cmp -s "$work/again.counts" "$work/view.counts" || fail "--view-of draws another view"
"$render" --view-of "$work/view.png" --describe --size 300x200 >"$work/out"
grep -q '^delta  0.00020000000000000001 ' "$work/out" && grep -q '^size   300 x 200$' "$work/out" ||
  fail "--view-of at another size: $(cat "$work/out")"
"$render" --view-of "$work/view.png" --a 0,5 --describe | grep -q '^a      0.5 ' ||
  fail "--a beside --view-of does not win"
echo "not a picture" >"$work/text.png"
convert -size 8x8 xc:red "$work/plain.png"
expect_failure 2 "--view-of: cannot read a view from $work/none.png: No such file or directory" \
  --view-of "$work/none.png" -o x.png
expect_failure 2 "--view-of: cannot read a view from $work/text.png: it is no PNG" \
  --view-of "$work/text.png" -o x.png
expect_failure 2 "--view-of: cannot read a view from $work/plain.png: it records no view (it has none of the texts 'Quendrel a', 'Quendrel b', 'Quendrel delta' and 'Quendrel separator')" \
  --view-of "$work/plain.png" -o x.png
"$render" --help | grep -q '"Quendrel separator"' || fail "help names no texts of the view"

# --scale draws the same region at K times the pixels in each direction: the size times K,
# delta divided by K, and its PNG names the new delta's shortest text.
"$render" --view-of "$work/view.png" --size 60x40 --scale 4 --format counts -o "$work/scaled.counts"
"$render" --separator , --a -0,75 --b -0,1 --delta 0,00005 --size 240x160 --format counts \
  -o "$work/fine.counts"
cmp -s "$work/scaled.counts" "$work/fine.counts" ||
  fail "--scale 4 draws another view than delta / 4 at 4 times the size"
"$render" --view-of "$work/view.png" --size 60x40 --scale 4 -o "$work/scaled.png"
file "$work/scaled.png" | grep -q 'PNG image data, 240 x 160' || fail "--scale 4: $(file "$work/scaled.png")"
tr '\0' = <"$work/scaled.png" | grep -aq 'Quendrel delta=5E-5' || fail "--scale 4 names another delta"
"$render" --scale 2 --describe | grep -q '^size   1538 x 1118$' || fail "--scale 2 of the default view"
for scale in 0 -2 x 1.5 "" " 2"; do
  expect_failure 2 "--scale: '$scale' is not a whole number from 1 up" --scale "$scale" -o x.png
done
expect_failure 2 "--scale: 769x559 at 3000000 times has more than 2147483647 pixels a side" \
  --scale 3000000 -o x.png
expect_failure 2 "--scale: 1538000000x1118000000 needs 1639827736802 MiB of memory, more than the * MiB available" \
  --scale 2000000 --format counts -o x.counts
expect_failure 2 "--scale: 769x559 at 2 times makes delta zero" --delta 5e-324 --scale 2 -o x.png

"$render" --help | grep -q -- '--format FORMAT' || fail "help"
"$render" --version | grep -qx 'quendrel-render [0-9.]*' || fail "version: $("$render" --version)"

[ "$failures" -eq 0 ] && echo "quendrel-render: all checks passed"
exit "$failures"
