# Sourced by the tests that run the program in a real X window: a scratch folder, the
# processes to end on exit, failure counting, polling, and an Xvfb display of their own.
work=$(mktemp -d)
pids=()
# Waits for what it ends, so the display number is free again when the next test starts.
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Polls a command until it succeeds. What it waits for takes a second or less on a quiet
# machine and can take many times as long on a loaded one; the bound is only there so that
# a failure ends.
wait_for() {
  local deadline=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
patience=120

# Xvfb picks a free display itself and names it on the descriptor it is given. An X server
# resets itself whenever its last client disconnects, and drops a client that connects while
# it does: the window manager or a program started right after the probe below, or after the
# previous program ended, would lose its display now and then. -noreset keeps the server as
# it is for the whole test.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
pids+=("$xvfb")
abort_session() {
  cat "$work/xvfb.log"
  kill -0 "$xvfb" 2>/dev/null || echo "Xvfb has ended"
  echo "FAIL: $*"
  exit 1
}
wait_for test -s "$work/display" || abort_session "Xvfb named no display"
export DISPLAY=":$(cat "$work/display")"
wait_for xprop -root -len 0 >/dev/null 2>&1 || abort_session "Xvfb takes no clients on $DISPLAY"
