#!/usr/bin/env bash
# The high-resolution save as a user that may have no thread beside the window's own and Qt
# Test's watchdog: the window's test runs under that limit and compares the PNG it saves with
# the one quendrel-render draws without a limit.
set -euo pipefail
tests=$1
render=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A limit on the processes of a user counts its threads, and root has none: the test runs as a
# user that no process runs as (see tests/tools/quendrel-render-limits-test.sh).
uid=$((1200000 + $$ % 100000))
while ps -e -o uid= | grep -qx " *$uid"; do uid=$((uid + 1)); done
user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
if [ "$(id -u)" -ne 0 ] || ! "${user[@]}" true 2>/dev/null; then
  echo "skipped: a thread limit needs root, to run as a user of its own (setpriv)"
  exit 0
fi
"$render" --separator , --a -2,3 --b -1,3 --delta 0,005 --scale 2 -o "$work/expected.png"
chmod 644 "$work/expected.png"
# LeakSanitizer's check at the end takes a thread of its own, which the limit refuses.
grep -q libasan <<<"$(ldd "$tests")" && export ASAN_OPTIONS=detect_leaks=0
mkdir -m 700 "$work/home" && chown "$uid:$uid" "$work/home"
HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QUENDREL_EXPECTED_AT_SCALE_2="$work/expected.png" \
  bash -c 'ulimit -u 2 && exec "$@"' - "${user[@]}" "$tests" --suite=HighResolutionSave \
  UnderAThreadLimitTheSaveDrawsOnTheOneThread
