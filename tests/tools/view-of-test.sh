#!/usr/bin/env bash
# quendrel-render --view-of on files as they come: through a pipe or a FIFO, as wide as a PNG
# of the writer's may be, and damaged or hostile, each refused in one line.
set -euo pipefail
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$render" --separator , --a -0,75 --b -0,1 --delta 0,0002 --size 60x40 -o "$work/good.png"
"$render" --separator , --a -0,75 --b -0,1 --delta 0,0002 --size 60x40 --describe >"$work/expected"

# A picture at twice the window's size is drawn again as it is, byte for byte: --view-of takes
# its size with its view.
"$render" --separator , --a -0,75 --b -0,1 --delta 0,0004 --scale 2 -o "$work/large.png"
"$render" --view-of "$work/large.png" -o "$work/large-again.png"
cmp -s "$work/large.png" "$work/large-again.png" ||
  fail "--view-of a 1538x1118 PNG drew $(file -b "$work/large-again.png"), not the PNG again"

# The last run read the view of good.png and said nothing on the standard error.
read_the_view() {
  [ "$1" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$work/expected" ||
    fail "$2: exited $1, said '$(head -c 300 "$work/err")'"
}

# A stream that cannot seek serves as well as a file.
status=0
cat "$work/good.png" | "$render" --view-of /dev/stdin --describe >"$work/out" 2>"$work/err" ||
  status=$?
read_the_view "$status" "a pipe on the standard input"
status=0
"$render" --view-of <(cat "$work/good.png") --describe >"$work/out" 2>"$work/err" || status=$?
read_the_view "$status" "a process substitution"
mkfifo "$work/fifo"
cat "$work/good.png" >"$work/fifo" &
writer=$!
status=0
"$render" --view-of "$work/fifo" --describe >"$work/out" 2>"$work/err" || status=$?
kill "$writer" 2>/dev/null || true
wait "$writer" || true
read_the_view "$status" "a FIFO"

# Every PNG the writer writes reads back, however wide.
"$render" --size 1000001x1 -o "$work/wide.png"
status=0
"$render" --view-of "$work/wide.png" --size 8x8 -o "$work/again.png" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [ -s "$work/again.png" ] ||
  fail "a PNG 1000001 pixels wide: exited $status, said '$(cat "$work/err")'"

# Whether the program is built with AddressSanitizer, which reserves more address space than
# any limit allows. ldd's output is taken whole before grep reads it, so that ldd never meets a
# closed pipe.
under_asan() { grep -q libasan <<<"$(ldd "$render")"; }
limit=100000
if under_asan; then
  echo "no address space limit under AddressSanitizer"
  limit=unlimited
fi

# Every failure: status 2, one line naming the file and what is wrong with it, and nothing left
# where the picture was to go. Each runs in a directory of its own, under an address space
# limit of 100 MB, which a reader allocating what a file declares would exceed.
# Usage: expect_refusal REASON FILE
expect_refusal() {
  local reason=$1 file=$2
  local dir="$work/case"
  rm -rf "$dir" && mkdir "$dir"
  local status=0
  (cd "$dir" && ulimit -v "$limit" && exec "$render" --view-of "$file" -o x.png 2>"$work/err") ||
    status=$?
  [ "$status" -eq 2 ] || fail "--view-of $file exited $status, not 2"
  local expected="quendrel-render: --view-of: cannot read a view from $file: $reason"
  [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] ||
    fail "--view-of $file said '$(head -c 300 "$work/err")', not '$expected'"
  [ -z "$(ls -A "$dir")" ] || fail "--view-of $file left $(ls -A "$dir")"
}

# The byte at offset in the file with its lowest bit flipped.
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "\\$(printf %03o $((byte ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

cp "$work/good.png" "$work/ihdr-crc.png"
flip_byte "$work/ihdr-crc.png" 29
expect_refusal "its chunk 'IHDR' at byte 8 has a wrong CRC" "$work/ihdr-crc.png"
head -c -1 "$work/good.png" >"$work/cut.png"
expect_refusal "it ends within its chunk 'IEND' at byte $(($(stat -c %s "$work/good.png") - 12))" \
  "$work/cut.png"
# 104 bytes: the signature, the header and a text chunk that declares 2 GiB and holds 63 bytes.
{
  head -c 33 "$work/good.png"
  printf '\x7F\xFF\xFF\xFFtEXtQuendrel a\0'
  printf 'x%.0s' {1..52}
} >"$work/huge-text.png"
[ "$(stat -c %s "$work/huge-text.png")" -eq 104 ] || fail "huge-text.png is not 104 bytes"
expect_refusal "it ends within its chunk 'tEXt' at byte 33" "$work/huge-text.png"
{
  head -c 33 "$work/good.png"
  printf '\xFF\xFF\xFF\xFFIDAT'
} >"$work/huge-chunk.png"
expect_refusal \
  "its chunk 'IDAT' at byte 33 declares 4294967295 bytes, more than the 2147483647 a chunk may hold" \
  "$work/huge-chunk.png"
expect_refusal "Is a directory" .
expect_refusal "Input/output error" /proc/self/mem

# A long text is quoted by its beginning.
long=$(printf 'x%.0s' {1..100000})
status=0
"$render" --a "$long" -o "$work/x.png" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && [ "$(wc -c <"$work/err")" -lt 200 ] ||
  fail "a long --a: exited $status, said $(wc -c <"$work/err") bytes"

# The texts' keys as --help names them; a PNG decoded by libpng shows them the same
# (tests/picturefile).
for key in "Quendrel a" "Quendrel b" "Quendrel delta" "Quendrel separator"; do
  "$render" --help | grep -qF "\"$key\"" || fail "--help does not name the text \"$key\""
done

[ "$failures" -eq 0 ] && echo "quendrel-render --view-of: all checks passed"
exit "$failures"
