#!/usr/bin/env bash
# The program in a real X window on an Xvfb display of its own, bare or under the openbox
# window manager: the window is mapped with its caption, its outer frame at the stored place
# and size, shows the captions, fields and button where the layout puts them with no scroll
# bars, carries the program's icon for the title bar and task switchers, and closing it
# (WM_DELETE_WINDOW bare, Alt+F4 under openbox) ends it with exit code 0.
set -euo pipefail
mode=$1 # bare | openbox
quendrel=$2
close_window=$3
screenshot=$4
icon=$5 # the program's icon as the build drew it, 48 pixels square
shift 5 # what is left is given to the program
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"

if [ "$mode" = openbox ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for wm_ready || { cat "$work/openbox.log"; abort_session "openbox did not start"; }
fi

# The display has no session bus: Qt is told so rather than left to start one.
DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "$quendrel" "$@" 2>"$work/quendrel.log" &
app=$!
pids+=("$app")
window=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^Quendrel$' | head -1) ||
  { cat "$work/quendrel.log"; echo "FAIL: no window named Quendrel was mapped"; exit 1; }

# The outer frame: the client area plus the frame the window manager reports, if any.
outer_geometry() {
  xwininfo -id "$window" >"$work/info"
  field() { sed -n "s/^ *$1: *//p" "$work/info"; }
  local left=0 right=0 top=0 bottom=0
  if [ "$mode" = openbox ]; then
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
      sed -n 's/.*= *//p' | tr -d ,) || return 1
  fi
  echo "$(($(field 'Absolute upper-left X') - left)),$(($(field 'Absolute upper-left Y') - top))" \
    "$(($(field Width) + left + right))x$(($(field Height) + top + bottom))"
}
# The icon a window manager shows, _NET_WM_ICON: width, height, then one ARGB value a pixel,
# for each size the window offers. Its 48-pixel picture is the one the build drew.
xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr , '\n' |
  awk 'NR > 2 && !done { printf "%d %d %d\n", int($1 / 65536) % 256, int($1 / 256) % 256, $1 % 256 }
       NR == 1 { if ($1 != 48) exit 1 } NR == 2 + 48 * 48 { done = 1 }' |
  { echo "P3 48 48 255"; cat; } >"$work/icon.ppm" || true
[ "$(compare -metric AE "$work/icon.ppm" "$icon" null: 2>&1)" = 0 ] ||
  fail "the window's 48-pixel icon is not the program's"

placed() { [ "$(outer_geometry)" = "81,221 973x628" ]; }
wait_for placed || fail "outer frame at $(outer_geometry), not 81,221 973x628"
grep -q 'IsViewable' "$work/info" || fail "the window is not viewable"

# Bare, give the window the input focus as a window manager would at its first activation.
[ "$mode" = bare ] && xdotool windowfocus "$window"

# Regions in client coordinates, measured on a screenshot of the client area.
shot() { import -window "$window" "$work/screen.png"; }
region() { echo "${3}x${4}+$1+$2"; }
# The share of pixels in a region darker than half grey.
dark() {
  convert "$work/screen.png" -crop "$(region "$@")" +repage -colorspace Gray -threshold 50% \
    -format '%[fx:1-mean]' info:
}
# The region's colours, one "count: colour" line each.
colours() {
  convert "$work/screen.png" -crop "$(region "$@")" +repage -format %c histogram:info:
}
more_than() { awk -v value="$1" -v limit="$2" 'BEGIN { exit !(value > limit) }'; }

# The focus goes to the button, which then shows the default-button frame.
default_frame() { shot && [ "$(dark 864 226 1 30)" = 1 ]; }
wait_for default_frame || fail "the button shows no default-button frame"

for label in "812 29 53 20" "812 78 53 20" "828 127 36 20"; do
  # shellcheck disable=SC2086
  more_than "$(dark $label)" 0.05 || fail "no caption text in the label box at $label"
done
for edit in "876 27 61 24" "876 76 61 24" "876 126 61 24"; do
  # shellcheck disable=SC2086
  more_than "$(dark $edit)" 0.03 || fail "no text in the field at $edit"
done
more_than "$(dark 868 230 72 23)" 0.02 || fail "no caption on the button"
# Nothing is drawn outside the controls: left of the captions, between the fields and the
# button, and where scroll bars would be.
[ "$(dark 790 20 20 140)" = 0 ] || fail "dark pixels left of the captions"
[ "$(dark 864 160 80 60)" = 0 ] || fail "dark pixels between the fields and the button"
[ "$(dark 950 270 20 300)" = 0 ] || fail "a vertical scroll bar"
[ "$(dark 0 580 940 20)" = 0 ] || fail "a horizontal scroll bar"
# The drawing area is the window's background colour all over.
[ "$(colours 8 10 769 559 | wc -l)" = 1 ] || fail "the drawing area is not one colour"
colours 8 10 769 559 | grep -q '(240,240,240)' || fail "the drawing area is not clBtnFace"

cp "$work/screen.png" "$screenshot"
if [ "$mode" = openbox ]; then
  # Alt+F4 is openbox's, and it closes the window openbox has given the focus: until openbox
  # has handled the window's mapping it closes nothing.
  active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "# $(printf '0x%x' "$window")\$"; }
  wait_for active || fail "openbox did not make the window the active one"
  xdotool key alt+F4
else
  "$close_window" "$window" || fail "could not ask the window to close"
fi
ended() { ! kill -0 "$app" 2>/dev/null; }
if wait_for ended; then
  status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "the program exited with $status"
else
  # What the close left behind, to tell a close that never arrived from one the program took.
  xwininfo -id "$window" >/dev/null 2>&1 && echo "the window is still mapped" || echo "the window is gone"
  [ "$mode" = openbox ] && { echo "openbox said:"; cat "$work/openbox.log"; }
  echo "the program said:"
  cat "$work/quendrel.log"
  # Where each of its threads waits: a window that never got the close, or an exit that hangs.
  echo "its threads (name, state, kernel wait):"
  for task in /proc/"$app"/task/*; do
    echo "  $(cat "$task/comm") $(cut -d' ' -f3 "$task/stat") $(cat "$task/wchan")"
  done
  if command -v gdb >/dev/null; then
    timeout 60 gdb -batch -iex 'set debuginfod enabled off' -p "$app" -ex 'thread apply all bt' 2>&1 |
      grep '^#\|^Thread' || true
  fi
  fail "the program still runs after its window was closed"
fi

[ "$failures" -eq 0 ] && echo "quendrel window ($mode): all checks passed"
exit "$failures"
