#!/usr/bin/env bash
# Clicks as a hand makes them, in a real X window on an Xvfb display of its own, the input
# going through the X server: a click whose pointer wobbles by a pixel or two between press and
# release zooms in by 2, and four clicks as fast as a hand clicks, in which the X server's times
# make two double-clicks, zoom in by 16. After each, the drawing area is exactly what
# quendrel-render draws from the texts then in the fields.
set -euo pipefail
quendrel=$1
render=$2
close_window=$3
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"
# shellcheck source=tests/e2e/program-session.sh
source "$(dirname "$0")/program-session.sh"

start_and_draw_default

# The fields' texts are read once the program has handled the clicks: the keys that copy them
# come after the clicks, and the program handles its input in order. Each picture is then
# compared with quendrel-render's of those texts, and delta with the one before.
delta=0,005
expect_zoom() {
  local what=$1 low=$2 high=$3 before=$delta a b
  a=$(field_text 906 39)
  b=$(field_text 906 88)
  delta=$(field_text 906 138)
  echo "$what: a = $a, b = $b, delta = $delta"
  awk -v before="${before/,/.}" -v after="${delta/,/.}" -v low="$low" -v high="$high" \
    'BEGIN { exit !(before / after >= low && before / after <= high) }' ||
    fail "$what took delta from $before to $delta, not in by $low to $high"
  "$render" --separator , --a "$a" --b "$b" --delta "$delta" -o "$work/expected.png" ||
    fail "quendrel-render does not take the texts after $what"
  wait_for drawn || fail "after $what the drawing area differs from quendrel-render's picture in \
$(differing) pixels"
}

# Client (474, 530) is the drawing area's pixel (466, 520). The mouse's views are readable
# ones, whose delta lies within 1 % of the one aimed at.
xdotool mousemove --window "$window" 474 530 mousedown 1 \
  mousemove --window "$window" 475 531 mousemove --window "$window" 476 532 mouseup 1
expect_zoom "the wobbling click" 1.98 2.02

xdotool mousemove --window "$window" 474 530 click --repeat 4 --delay 300 1
expect_zoom "four fast clicks" 15.3 16.7

close_and_expect_exit_zero "$window" "$app" quendrel
[ "$failures" -eq 0 ] && echo "quendrel clicks: all checks passed"
exit "$failures"
