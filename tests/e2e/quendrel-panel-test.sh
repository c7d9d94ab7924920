#!/usr/bin/env bash
# The information panel as a user meets it, in a real X window on an Xvfb display of its own:
# once Enter has drawn the default view, moving the pointer over the picture changes the
# panel, below the Start button, and nothing else of the window; the picture stays exactly
# quendrel-render's. Moved off the picture, the pointer leaves the window as it was.
set -euo pipefail
quendrel=$1
render=$2
close_window=$3
screenshot=$4
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"
# shellcheck source=tests/e2e/program-session.sh
source "$(dirname "$0")/program-session.sh"

# The pointer starts off the window, so that no move over the picture comes before the first
# screenshot.
xdotool mousemove 5 5
start_and_draw_default

# The panel's column, in client coordinates: from x = 812 to the right edge, y 265 to 569.
panel="812,265 972,568"
# The window's screenshot with the panel's column painted over.
without_panel() { convert "$1" -fill black -draw "rectangle $panel" "$2"; }
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
settled() {
  import -window "$window" "$work/now.png"
  [ -f "$work/last.png" ] && [ "$(pixels_differing "$work/now.png" "$work/last.png")" = 0 ] && return 0
  cp "$work/now.png" "$work/last.png"
  return 1
}
shoot() {
  rm -f "$work/last.png"
  wait_for settled || fail "the window did not settle"
  cp "$work/now.png" "$1"
}
shoot "$work/before.png"
without_panel "$work/before.png" "$work/before-rest.png"

# Two places on the picture: client (308, 310) is the drawing area's pixel (300, 300), count 17.
for place in "308 310" "508 280"; do
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $place
  changed() {
    import -window "$window" "$work/moved.png"
    [ "$(pixels_differing "$work/moved.png" "$work/before.png")" != 0 ]
  }
  wait_for changed || fail "the panel did not change with the pointer at $place"
  shoot "$work/moved.png"
  without_panel "$work/moved.png" "$work/moved-rest.png"
  rest=$(pixels_differing "$work/moved-rest.png" "$work/before-rest.png")
  [ "$rest" = 0 ] || fail "with the pointer at $place, $rest pixels outside the panel changed"
  [ "$(pixels_differing "$work/moved.png" "$work/before.png")" != 0 ] ||
    fail "with the pointer at $place the panel shows what it showed before"
  if [ "$place" = "308 310" ]; then cp "$work/moved.png" "$screenshot"; fi
done
drawn || fail "moving the pointer changed the picture in $(differing) pixels"

# Off the picture, over the panel itself, the pointer leaves the window as it was.
xdotool mousemove --window "$window" 900 400
restored() {
  import -window "$window" "$work/left.png"
  [ "$(pixels_differing "$work/left.png" "$work/before.png")" = 0 ]
}
wait_for restored ||
  fail "with the pointer off the picture $(pixels_differing "$work/left.png" "$work/before.png") pixels differ from before"

close_and_expect_exit_zero "$window" "$app" quendrel
[ "$failures" -eq 0 ] && echo "quendrel panel: all checks passed"
exit "$failures"
