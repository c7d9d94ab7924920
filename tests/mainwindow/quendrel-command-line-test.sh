#!/usr/bin/env bash
# quendrel's command line: --help and --version answer with one line and exit 0 without a
# display, before any window exists; any other argument, Qt's own options among them, is
# ignored and the window starts as it would without it.
set -euo pipefail
quendrel=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Without a display the xcb platform cannot start: had the program made its application
# object, it would end with Qt's fatal error instead, or, told to use another platform, run
# its window until the timeout.
without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 120 "$quendrel" "$@"
}

# Usage: expect_answer LINE ARGUMENT...
expect_answer() {
  local expected=$1
  shift
  local status=0
  without_display "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "$* exited $status: $(head -c 200 "$work/err")"
  [ "$(cat "$work/out")" = "$expected" ] && [ "$(wc -l <"$work/out")" -eq 1 ] ||
    fail "$* printed '$(head -c 200 "$work/out")', not '$expected'"
  [ ! -s "$work/err" ] || fail "$* wrote to the standard error: $(head -c 200 "$work/err")"
}
help="Usage: quendrel (takes no arguments)"
expect_answer "$help" --help
expect_answer "quendrel $version" --version
expect_answer "quendrel $version" --version --help
expect_answer "$help" --help --version
expect_answer "$help" stray -qwindowtitle Anders --help
expect_answer "quendrel $version" -platform offscreen --version

# An answer that cannot be written is a failure, told on the standard error.
status=0
without_display --version >/dev/full 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "--version into a full device exited $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "--version into a full device said: $(cat "$work/err")"

# Anything else starts the window, which keeps running until it is closed.
for arguments in "--helpx" "stray -qwindowtitle Anders -qwindowgeometry 500x300+10+10"; do
  status=0
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen timeout 3 "$quendrel" $arguments >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 124 ] || fail "with '$arguments' the program ended with $status: $(head -c 200 "$work/out")"
done

[ "$failures" -eq 0 ] && echo "quendrel command line: all checks passed"
exit "$failures"
