# Sourced, after xvfb-session.sh, by the tests that start the program and press Start in its
# window: starting it with given locale variables, comparing its drawing area with
# quendrel-render's picture, and closing it.

# Prints the id of the visible window titled exactly TITLE once there is one.
visible_window() { timeout "$patience" xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }

# Starts a command with the given locale variables and none of the caller's, and waits for
# its window: start NAME [VARIABLE=VALUE...] -- COMMAND... The process id is left in
# $work/pid, the window's id in $work/window.
start() {
  local name=$1 variables=()
  shift
  while [ "$1" != -- ]; do
    variables+=("$1")
    shift
  done
  shift
  env -u LC_ALL -u LC_NUMERIC -u LANG "${variables[@]}" DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=xcb "$@" 2>>"$work/programs.log" &
  echo $! >"$work/pid"
  visible_window "$name" >"$work/window"
  # Without a window manager, the window gets the input focus as one would give it.
  xdotool windowfocus "$(cat "$work/window")"
}

# Presses Enter in the window that has the input focus. Both halves of the key go through the
# XTEST extension: told a --window, xdotool sends each half as a synthetic event to that window
# when it does not have the focus, so an error box that takes the focus between press and
# release would leave the key down in the server, which then repeats it, opening and closing
# boxes, until the next real release.
press_enter() { xdotool key Return; }

# Starts the program $quendrel with the decimal comma, its process $app and its window
# $window, and lets Enter draw the default view, which must be quendrel-render's picture.
start_and_draw_default() {
  start Quendrel LC_NUMERIC=de_DE.UTF-8 -- "$quendrel"
  app=$(cat "$work/pid")
  pids+=("$app")
  window=$(cat "$work/window")
  [ -n "$window" ] || { cat "$work/programs.log"; echo "FAIL: no window Quendrel"; exit 1; }
  press_enter
  wait_for drawn ||
    fail "the drawing area differs from quendrel-render's picture in $(differing) pixels"
}

# Closes a window as a window manager's close button does and checks that its program ends
# with exit code 0; one that goes on running is ended.
close_and_expect_exit_zero() {
  local window=$1 pid=$2 what=$3
  "$close_window" "$window" || fail "could not ask the $what window to close"
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  if wait_for ended; then
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what exited with $status"
  else
    fail "$what still runs after its window was closed"
    # Ended here, so that what follows meets no window of it.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
}

# The default view as quendrel-render draws it, in $work/expected.png.
"$render" --separator , --a -2,3 --b -1,3 --delta 0,005 -o "$work/expected.png"

# How many pixels of the drawing area of window $window differ from the default view; the
# screenshot is left in $work/screen.png.
differing() {
  import -window "$window" "$work/screen.png"
  convert "$work/screen.png" -crop 769x559+8+10 +repage "$work/area.png"
  compare -metric AE "$work/area.png" "$work/expected.png" null: 2>&1 || true
}
drawn() { [ "$(differing)" = 0 ]; }
# Whether the drawing area of window $window is one colour all over.
blank() {
  import -window "$window" "$work/screen.png"
  [ "$(convert "$work/screen.png" -crop 769x559+8+10 +repage -format %c histogram:info: | wc -l)" = 1 ]
}

# The text of the field at client point (X, Y) of window $window, copied out of it as a user
# would: field_text X Y. The program takes the clipboard only once it has handled the keys, so the clipboard first
# holds a text no field holds, and the keys go only once it does: xclip claims the clipboard
# from the background after it has returned, and a claim that came after the program's would
# hide the copy. That xclip serves the text until the copy replaces it, so its output goes
# nowhere: holding the pipe of a $(field_text ...), it would keep the caller waiting for ever.
field_text() {
  local none="no copy yet"
  printf '%s' "$none" | xclip -selection clipboard -i >/dev/null 2>&1
  clipboard() { xclip -o -selection clipboard 2>/dev/null; }
  held() { [ "$(clipboard)" = "$none" ]; }
  copied() {
    local text
    text=$(clipboard) && [ -n "$text" ] && [ "$text" != "$none" ]
  }
  wait_for held || return 1
  xdotool mousemove --window "$window" "$1" "$2" click 1 key ctrl+a ctrl+c
  wait_for copied && clipboard
}
