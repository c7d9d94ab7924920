#!/usr/bin/env bash
# scripts/start-window.sh gives the program a German numeric locale unless one is set, and
# says nothing of it, also where the system has no such locale. (The locales set here are
# those every system has, of which bash itself says nothing.)
set -euo pipefail
start_window=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Usage: expect_locale 'LC_ALL LC_NUMERIC' as the program sees them, ENVIRONMENT...
expect_locale() {
  local expected=$1
  shift
  env -u LC_ALL -u LC_NUMERIC "$@" "$start_window" \
    sh -c 'printf "%s %s\n" "${LC_ALL:--}" "${LC_NUMERIC:--}"' >"$work/out" 2>"$work/err" ||
    fail "with '$*' the script failed: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$expected" ] ||
    fail "with '$*' the program saw '$(cat "$work/out")', not '$expected'"
  [ ! -s "$work/err" ] || fail "with '$*' the script wrote to the standard error: $(cat "$work/err")"
}
expect_locale "- de_DE.UTF-8"
expect_locale "- de_DE.UTF-8" LANG=C.UTF-8
expect_locale "- C" LC_NUMERIC=C
expect_locale "C.UTF-8 -" LC_ALL=C.UTF-8

[ "$failures" -eq 0 ] && echo "start-window.sh: all checks passed"
exit "$failures"
