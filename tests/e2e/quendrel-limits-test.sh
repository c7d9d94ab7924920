#!/usr/bin/env bash
# The window told to sweep on 256 threads, in a real X window on an Xvfb display of its own,
# under a limit on its address space and under a limit on its threads: Enter draws the
# default view exactly as quendrel-render draws it, on the threads the program can have; the
# window goes on running and keeps its picture through a second sweep, and closing it ends the
# program with exit code 0. Where no thread can be started at all, the program says so and ends.
set -euo pipefail
quendrel=$1
render=$2
close_window=$3
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"
# shellcheck source=tests/e2e/program-session.sh
source "$(dirname "$0")/program-session.sh"

# Starts the window under the given limits, draws twice and closes it.
# Usage: draw_under LABEL COMMAND... (the command runs the program given after it)
draw_under() {
  local label=$1
  shift
  start Quendrel LC_NUMERIC=de_DE.UTF-8 QUENDREL_THREADS=256 XDG_RUNTIME_DIR="$work/runtime" -- \
    "$@" "$quendrel"
  local app window
  app=$(cat "$work/pid")
  pids+=("$app")
  window=$(cat "$work/window")
  if [ -z "$window" ]; then
    cat "$work/programs.log"
    fail "$label: no window Quendrel"
    return
  fi
  # A screenshot of a window that is gone waits for a click: the program is asked first.
  running() { kill -0 "$app" 2>/dev/null; }
  running_and_drawn() { running && drawn; }
  for sweep in first second; do
    press_enter
    if ! wait_for running_and_drawn; then
      if running; then
        fail "$label: after the $sweep sweep the drawing area differs from quendrel-render's \
picture in $(differing) pixels"
      else
        local status=0
        wait "$app" || status=$?
        fail "$label: the program ended with $status in the $sweep sweep: \
$(tail -c 300 "$work/programs.log")"
        return
      fi
    fi
  done
  # The close request waits behind the second sweep: the program ends with 0 only once that
  # sweep has ended as the first did.
  close_and_expect_exit_zero "$window" "$app" "quendrel under $label"
}

mkdir -m 700 "$work/runtime"
# Whether the program is built with AddressSanitizer, which reserves more address space than
# the limit allows.
sanitized=false
grep -q libasan <<<"$(ldd "$quendrel")" && sanitized=true
if "$sanitized"; then
  echo "skipped: an address space limit under AddressSanitizer"
else
  draw_under "ulimit -v 3000000" bash -c 'ulimit -v 3000000 && exec "$@"' -
fi

# A limit on the processes of a user counts its threads, and root has none: the program runs
# as a user that no process runs as, whose limit leaves it the few threads Qt takes and a few
# more (see tests/tools/quendrel-render-limits-test.sh).
uid=$((1100000 + $$ % 100000))
while ps -e -o uid= | grep -qx " *$uid"; do uid=$((uid + 1)); done
user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
if [ "$(id -u)" -ne 0 ] || ! "${user[@]}" true 2>/dev/null; then
  echo "skipped: a thread limit needs root, to run as a user of its own (setpriv)"
else
  chmod 755 "$work"
  cp "$quendrel" "$work/quendrel" && chmod 755 "$work/quendrel"
  rm -rf "$work/runtime" && mkdir -m 700 "$work/runtime" && chown "$uid:$uid" "$work/runtime"
  quendrel=$work/quendrel
  # LeakSanitizer's check at the end takes a thread of its own, which the limit refuses.
  "$sanitized" && export ASAN_OPTIONS=detect_leaks=0
  draw_under "ulimit -u 6" bash -c 'ulimit -u 6 && exec "$@"' - "${user[@]}"
  # With one thread beside the window's own, which Qt's display connection takes, the bus that
  # the accessibility bridge needs cannot be had: the window comes up without it and says so
  # once.
  : >"$work/programs.log"
  draw_under "ulimit -u 2" bash -c 'ulimit -u 2 && exec "$@"' - "${user[@]}"
  bridge_notice="quendrel: no thread can be started beside the window's and the display's; \
the window runs without the accessibility bridge, and screen readers do not see it"
  notices=$(grep -cxF "$bridge_notice" "$work/programs.log" || true)
  [ "$notices" -eq 1 ] || fail "ulimit -u 2: the notice on the accessibility bridge came \
$notices times: $(tail -c 300 "$work/programs.log")"
  # With none, Qt could not read the display's events: the program says so and ends at once,
  # instead of showing a window that never answers.
  status=0
  LC_NUMERIC=de_DE.UTF-8 XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb timeout 120 \
    bash -c 'ulimit -u 1 && exec "$@"' - "${user[@]}" "$quendrel" 2>"$work/err" || status=$?
  said="quendrel: the window needs a thread to read the display's events, and no thread can be \
started (the user's processes are limited); quendrel-render draws a view into a PNG file on \
the one thread there is"
  if [ "$status" -ne 1 ] || [ "$(cat "$work/err")" != "$said" ]; then
    fail "ulimit -u 1: status $status, said '$(head -c 300 "$work/err")'"
  fi
fi

[ "$failures" -eq 0 ] && echo "the window under limits: all checks passed"
exit "$failures"
