#!/usr/bin/env bash
# -o /dev/stdout, where /dev/stdout is the usual link to the descriptor: the picture goes into
# what the standard output is, a file or a pipe, and the link stays as it is. The test makes a
# /dev of its own in a mount namespace of its own, so it needs root, and never touches the
# machine's /dev; elsewhere it is skipped.
set -euo pipefail
render=$(realpath "$1")
if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "skipped: a /dev of the test's own needs root and a mount namespace"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unshare -m --propagation private bash -s "$render" "$work" <<'INNER'
set -euo pipefail
render=$1
work=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mount -t tmpfs quendrel-dev /dev
ln -s /proc/self/fd/1 /dev/stdout
mknod -m 666 /dev/null c 1 3

cd "$work"
"$render" --size 20x20 -o /dev/stdout >redirected.png || fail "into a redirected output: exited $?"
file redirected.png | grep -q 'PNG image data, 20 x 20' || fail "redirected.png: $(file redirected.png)"
"$render" --size 20x20 -o /dev/stdout | file - | grep -q 'PNG image data, 20 x 20' ||
  fail "nothing came through the pipe"
"$render" --size 20x20 -o /dev/null || fail "into /dev/null: exited $?"
[ "$(readlink /dev/stdout)" = /proc/self/fd/1 ] || fail "/dev/stdout is no longer the link"
[ -c /dev/null ] || fail "/dev/null is no longer a device"
[ "$(ls -A /dev | sort | tr '\n' ' ')" = "null stdout " ] || fail "/dev holds $(ls -A /dev)"
[ "$(ls -A "$work")" = redirected.png ] || fail "left $(ls -A "$work")"
[ "$failures" -eq 0 ] && echo "-o /dev/stdout: all checks passed"
exit "$failures"
INNER
