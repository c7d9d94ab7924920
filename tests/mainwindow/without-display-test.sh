#!/usr/bin/env bash
# Started where there is no display server to open the window on, the program says so in one
# line on standard error that points at quendrel-render, prints nothing else, and exits with
# status 1 instead of Qt's abort.
set -euo pipefail
quendrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The environments without a display: Qt's default plugin, X and Wayland named, and a display
# variable that is set but empty.
for environment in "" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland" "DISPLAY= WAYLAND_DISPLAY="; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $environment "$quendrel" \
    </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
  what="with '${environment}'"
  [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$what: not one line on standard error: $(cat "$work/stderr")"
  grep -q 'no display' "$work/stderr" || fail "$what: the line does not name the problem"
  grep -q 'quendrel-render' "$work/stderr" || fail "$what: the line does not point at quendrel-render"
  [ ! -s "$work/stdout" ] || fail "$what: printed on standard output"
done

[ "$failures" -eq 0 ] && echo "without a display: all checks passed"
exit "$failures"
