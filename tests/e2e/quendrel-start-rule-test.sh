#!/usr/bin/env bash
# How the program is started decides the numeric locale its fields are read with. On an
# English desktop (LANG=en_US.UTF-8, no LC_NUMERIC), the command of the installed desktop entry
# and scripts/start-window.sh (scripts/run.sh's way of starting) both draw the default view
# without an error box; a numeric locale the user has set is kept by the script, LC_ALL wins
# over the desktop entry, and the program started directly reads its fields with the user's
# own locale, so a decimal point rejects the default texts in a box, as always.
set -euo pipefail
quendrel=$1
render=$2
close_window=$3
desktop_entry=$4
start_window=$5
# shellcheck source=tests/e2e/xvfb-session.sh
source "$(dirname "$0")/xvfb-session.sh"
# shellcheck source=tests/e2e/program-session.sh
source "$(dirname "$0")/program-session.sh"

# The desktop entry's command, run with the program under test first on the PATH.
read -ra entry_command < <(sed -n 's/^Exec=//p' "$desktop_entry")
[[ "${entry_command[*]}" != *%* ]] || fail "the entry's command takes arguments: ${entry_command[*]}"
entry_path="PATH=$(dirname "$quendrel"):$PATH"

# The error box bears the program's title, Quendrel, as the window does: it is the other
# window of that name.
box() { xdotool search --onlyvisible --name '^Quendrel$' | grep -vx "$window" | head -1; }
box_shown() { [ -n "$(box)" ]; }
closed() { ! box_shown; }

# how started | locale variables | what Enter does
cases="
desktop-entry | LANG=en_US.UTF-8                 | draws
start-window  | LANG=en_US.UTF-8                 | draws
start-window  | LANG=en_US.UTF-8 LC_NUMERIC=C    | rejects
start-window  | LC_ALL=en_US.UTF-8               | rejects
desktop-entry | LANG=en_US.UTF-8 LC_ALL=C.UTF-8  | rejects
directly      | LANG=en_US.UTF-8                 | rejects
directly      | LANG=en_US.UTF-8 LC_NUMERIC=C    | rejects
"
while IFS='|' read -r how variables expected; do
  how=${how// /} expected=${expected// /}
  [ -n "$how" ] || continue
  read -ra variables <<<"$variables"
  what="$how with ${variables[*]}"
  case $how in
    desktop-entry) start Quendrel "${variables[@]}" "$entry_path" -- "${entry_command[@]}" ;;
    start-window) start Quendrel "${variables[@]}" -- "$start_window" "$quendrel" ;;
    directly) start Quendrel "${variables[@]}" -- "$quendrel" ;;
  esac
  app=$(cat "$work/pid")
  pids+=("$app")
  window=$(cat "$work/window")
  if [ -z "$window" ]; then
    fail "$what: no window Quendrel"
    continue
  fi
  press_enter
  if [ "$expected" = draws ]; then
    wait_for drawn || fail "$what: the drawing area differs from the default view in $(differing) pixels"
    box_shown && fail "$what: an error box"
  else
    if wait_for box_shown; then
      # xdotool's search ignores case; the title itself is the program's name as it writes it.
      title=$(xdotool getwindowname "$(box)")
      [ "$title" = Quendrel ] || fail "$what: the error box is titled '$title'"
      "$close_window" "$(box)" || fail "$what: could not ask the error box to close"
      wait_for closed || fail "$what: the error box did not close"
      # Once the box is gone, the part of the window it covered is shown again.
      wait_for blank || fail "$what: the rejected command drew something"
    else
      fail "$what: no error box"
    fi
  fi
  close_and_expect_exit_zero "$window" "$app" "$what"
done <<<"$cases"

[ "$failures" -eq 0 ] && echo "quendrel start rule: all checks passed"
exit "$failures"
