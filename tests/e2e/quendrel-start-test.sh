#!/usr/bin/env bash
# The whole program as a user meets it, in a real X window on an Xvfb display of its own:
# started with a German numeric locale, Enter (the button has the focus) draws the default
# view exactly as quendrel-render draws it, and so do a rectangle dragged over it and a zoom
# held with Ctrl and the left button; a copy named PLOTTER started with a "." locale answers
# Enter with an error box titled "Plotter", under which its window cannot be closed; started
# through a link named FRAKTAL.EXE, the box is titled "Fraktal". Closing the boxes and the windows ends the programs with exit code 0.
set -euo pipefail
quendrel=$1
render=$2
close_window=$3
screenshot=$4
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"
# shellcheck source=tests/e2e/program-session.sh
source "$(dirname "$0")/program-session.sh"

# With the decimal comma, Enter draws the default view.
start_and_draw_default
cp "$work/screen.png" "$screenshot"

# A rectangle dragged over the picture zooms into it: afterwards the drawing area is what
# quendrel-render draws from the texts then in the fields, copied out of them as a user would.
xdotool mousemove --window "$window" 308 210 mousedown 1 \
  mousemove --window "$window" 358 240 mousemove --window "$window" 408 270 mouseup 1
zoomed() { [ "$(field_text 906 138)" != "0,005" ]; }
wait_for zoomed || fail "the drag left delta at 0,005"
a=$(field_text 906 39)
b=$(field_text 906 88)
delta=$(field_text 906 138)
echo "dragged to a = $a, b = $b, delta = $delta"
"$render" --separator , --a "$a" --b "$b" --delta "$delta" -o "$work/expected.png" ||
  fail "quendrel-render does not take the texts of the drag"
wait_for drawn || fail "after the drag the drawing area differs from quendrel-render's picture in \
$(differing) pixels"

# Holding Ctrl and the left button zooms in about the pointer for as long as it is held: after
# it the step is smaller, and the drawing area is what quendrel-render draws from the texts then
# in the fields. The buttons are held until a frame has changed the picture, however long a
# busy machine makes that take; the rate itself is tested on a test clock.
dragged_delta=$delta
xdotool mousemove --window "$window" 400 300 keydown ctrl mousedown 1
redrawn() { ! drawn; }
wait_for redrawn || fail "holding Ctrl and the left button drew no new frame"
xdotool mouseup 1 keyup ctrl
held_zoomed() { [ "$(field_text 906 138)" != "$dragged_delta" ]; }
wait_for held_zoomed || fail "holding Ctrl and the left button left delta at $dragged_delta"
a=$(field_text 906 39)
b=$(field_text 906 88)
delta=$(field_text 906 138)
echo "held to a = $a, b = $b, delta = $delta"
awk -v before="${dragged_delta/,/.}" -v after="${delta/,/.}" 'BEGIN { exit !(after < before) }' ||
  fail "holding Ctrl and the left button took delta from $dragged_delta to $delta"
"$render" --separator , --a "$a" --b "$b" --delta "$delta" -o "$work/expected.png" ||
  fail "quendrel-render does not take the texts of the held zoom"
wait_for drawn || fail "after the held zoom the drawing area differs from quendrel-render's \
picture in $(differing) pixels"
close_and_expect_exit_zero "$window" "$app" quendrel

# A copy named PLOTTER with a decimal point: the default texts are rejected in a box that
# carries the program's title. The window cannot be closed while the box is open; afterwards
# it can, and the program ends with exit code 0.
cp "$quendrel" "$work/PLOTTER"
start Quendrel LC_NUMERIC=C -- "$work/PLOTTER"
plotter=$(cat "$work/pid")
pids+=("$plotter")
window=$(cat "$work/window")
press_enter
box=$(visible_window Plotter) || fail "no error box titled Plotter"
closed() { ! xdotool search --onlyvisible --name '^Plotter$' >/dev/null; }
if [ -n "${box:-}" ]; then
  # Closing the window while the box is open is refused, as the box is modal. The close
  # request reaches the program before the Enter that closes the box, so once the box is gone
  # the request has been handled: the program and its window must still be there.
  "$close_window" "$window" || fail "could not ask the window to close under the box"
  xdotool windowfocus "$box"
  press_enter
  wait_for closed || fail "Enter did not close the error box"
  kill -0 "$plotter" 2>/dev/null || fail "closing the window under the box ended PLOTTER"
  xdotool search --onlyvisible --name '^Quendrel$' | grep -qx "$window" ||
    fail "closing the window under the box took the window away"
  blank || fail "the rejected command drew something"
  # The program goes on working: Enter gives the box again, which its close button closes.
  xdotool windowfocus "$window"
  press_enter
  box=$(visible_window Plotter) || fail "no second error box"
  "$close_window" "$box" || fail "could not ask the second box to close"
  wait_for closed || fail "the second error box did not close"
fi
close_and_expect_exit_zero "$window" "$plotter" PLOTTER

# Started through a symbolic link, the program takes its title from the link's name.
ln -s "$(realpath "$quendrel")" "$work/FRAKTAL.EXE"
start Quendrel LC_NUMERIC=C -- "$work/FRAKTAL.EXE"
fraktal=$(cat "$work/pid")
pids+=("$fraktal")
window=$(cat "$work/window")
press_enter
box=$(visible_window Fraktal) ||
  fail "no error box titled Fraktal: $(xdotool search --onlyvisible --name . getwindowname %@ | sort -u | tr '\n' ' ')"
if [ -n "${box:-}" ]; then
  "$close_window" "$box" || fail "could not ask the Fraktal box to close"
  fraktal_closed() { ! xdotool search --onlyvisible --name '^Fraktal$' >/dev/null; }
  wait_for fraktal_closed || fail "the Fraktal box did not close"
fi
close_and_expect_exit_zero "$window" "$fraktal" FRAKTAL.EXE

[ "$failures" -eq 0 ] && echo "quendrel start: all checks passed"
exit "$failures"
