#!/usr/bin/env bash
# Started where there is no display server to open the window on, the program says so in one
# line on standard error that points at quendrel-render, prints nothing else, and exits with
# status 1 instead of Qt's abort. So it does where a display is named that does not answer, or
# a platform plugin that Qt cannot load, and the line names what it could not open.
set -euo pipefail
quendrel=$(realpath "$1")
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

# A display number that no server holds: neither its socket nor its lock file exists.
number=990
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done

# Usage: expect_unopened NAMED ENVIRONMENT...: the program started with the environment says in
# one line that it cannot open what NAMED says.
expect_unopened() {
  local named=$1
  shift
  local status=0
  # A core file would be written into the working folder.
  (cd "$work" && ulimit -c unlimited &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 120 "$quendrel" \
      </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  local what="with '$*'"
  [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1: $(head -c 400 "$work/stderr")"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$what: not one line on standard error: $(cat "$work/stderr")"
  grep -qF "cannot open $named" "$work/stderr" || fail "$what: the line does not name $named: $(cat "$work/stderr")"
  grep -q 'quendrel-render' "$work/stderr" || fail "$what: the line does not point at quendrel-render"
  [ ! -s "$work/stdout" ] || fail "$what: printed on standard output"
  ! compgen -G "$work/core*" >/dev/null || fail "$what: dumped a core"
  rm -f "$work"/core*
}
expect_unopened "the X display ':$number'" "DISPLAY=:$number"
expect_unopened "the X display 'garbage'" DISPLAY=garbage
expect_unopened "the Wayland display 'nothing'" WAYLAND_DISPLAY=nothing
expect_unopened "a display through Qt's platform plugin 'nonexistent'" QT_QPA_PLATFORM=nonexistent
expect_unopened "a display through Qt's platform plugin 'nonexistent'" \
  QT_QPA_PLATFORM=nonexistent "DISPLAY=:$number"
expect_unopened "the X display ':$number'" QT_QPA_PLATFORM=xcb "DISPLAY=:$number"
expect_unopened "the X display 'a\x0Ab'" "DISPLAY=a
b"

[ "$failures" -eq 0 ] && echo "without a display: all checks passed"
exit "$failures"
