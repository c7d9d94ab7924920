#!/usr/bin/env bash
# quendrel-render under limits on its threads and its memory, on 1 to 256 threads: every run
# either draws exactly what a run without limits draws, bytes, status and message alike, or
# refuses in one line before drawing and leaves nothing; no run ends by a signal.
set -euo pipefail
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The window's view, one whose sweep overflows part of the way through, and one wide enough that
# the threads share the compression of a band's rows, which only its PNG is.
views=("--size 769x559" "--a 0 --b 0 --delta 1e38 --size 40x30"
  "--a -0.7525 --b 0.12 --delta 6e-6 --size 2100x130")
only_png=2
formats=(png counts)
threads=(1 2 3 8 32 256)

# What a run without limits gives: the file, the status and the standard error.
for v in "${!views[@]}"; do
  for format in "${formats[@]}"; do
    status=0
    # shellcheck disable=SC2086
    "$render" ${views[$v]} --threads 1 --format "$format" -o "$work/expected-$v.$format" \
      2>"$work/expected-$v.$format.err" || status=$?
    echo "$status" >"$work/expected-$v.$format.status"
  done
done

refusal='^quendrel-render: (--size: [0-9x]+ needs [0-9]+ MiB of memory, more than the [0-9]+ MiB available|not enough memory for a picture of that size)$'
drawn=0
refused=0

# Runs the command, a render of view v in format with -o and its file name appended, in a
# folder of its own, and checks what it gave against the run without limits.
# Usage: check LABEL V FORMAT COMMAND...
check() {
  local label=$1 v=$2 format=$3
  shift 3
  [ "$v" -eq "$only_png" ] && [ "$format" != png ] && return
  local dir="$work/run" status=0
  rm -rf "$dir" && mkdir "$dir" && chmod 777 "$dir"
  (cd "$dir" && exec "$@" -o out 2>"$work/err") || status=$?
  local expected
  expected=$(cat "$work/expected-$v.$format.status")
  if [ "$status" -eq "$expected" ] && [ -f "$dir/out" ] && cmp -s "$dir/out" "$work/expected-$v.$format" &&
    cmp -s "$work/err" "$work/expected-$v.$format.err"; then
    drawn=$((drawn + 1))
  elif [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -Eq "$refusal" "$work/err" &&
    [ -z "$(ls -A "$dir")" ]; then
    refused=$((refused + 1))
  else
    fail "$label: status $status, said '$(head -c 300 "$work/err")', left '$(ls -A "$dir")'"
  fi
}

# Whether the program is built with AddressSanitizer, which reserves more address space than
# any of these limits allows (see quendrel-render-test.sh).
under_asan() { grep -q libasan <<<"$(ldd "$render")"; }

# The smallest limit, in steps of 100 kB, under which the program starts at all (below it the
# dynamic loader cannot map the libraries).
# Usage: smallest_limit OPTION (-v or -d)
smallest_limit() {
  starts() { bash -c "ulimit $1 $2 && exec \"\$@\"" - "$render" --describe >/dev/null 2>&1; }
  # Doubled until it starts, then halved between the last limit too small and the first enough.
  local low=1000 high=1000
  until starts "$1" "$high"; do
    low=$high
    high=$((high * 2))
  done
  while [ $((high - low)) -gt 100 ]; do
    local middle=$(((low + high) / 200 * 100))
    if starts "$1" "$middle"; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# Memory: the address space and the data segment, from what the program needs to start up to
# enough for every thread asked for.
if under_asan; then
  echo "skipped: memory limits under AddressSanitizer"
else
  for option in -v -d; do
    start=$(smallest_limit "$option")
    for limit in $((start)) $((start + 1000)) $((start + 1600)) $((start + 2500)) $((start + 4000)) \
      $((start + 8000)) $((start + 20000)) $((start + 60000)) $((start + 400000)); do
      for v in "${!views[@]}"; do
        for format in "${formats[@]}"; do
          for n in "${threads[@]}"; do
            # shellcheck disable=SC2086
            check "ulimit $option $limit, --threads $n, $format of view $v" "$v" "$format" \
              bash -c "ulimit $option $limit && exec \"\$@\"" - "$render" ${views[$v]} \
              --threads "$n" --format "$format"
          done
        done
      done
    done
  done
  [ "$refused" -gt 0 ] || fail "no memory limit was too small for a picture"
  # The largest limits hold every picture on every number of threads.
  drawn_before=$drawn
  for n in "${threads[@]}"; do
    for option in -v -d; do
      check "ulimit $option 3000000, --threads $n" 0 png \
        bash -c "ulimit $option 3000000 && exec \"\$@\"" - "$render" --threads "$n"
    done
  done
  [ "$drawn" -eq $((drawn_before + 2 * ${#threads[@]})) ] ||
    fail "a render under a limit of 3000000 kB was refused"
fi

# Threads: a limit on the processes of a user counts every thread, and root has none. The
# render runs as a user that no process runs as, so that the limit leaves it exactly as many
# threads as it says (nobody's processes, which other programs may run at the same moment,
# would take the threads away and even the program's start). From one thread, the program's
# own, up to more than any number asked for; none refused.
uid=$((1000000 + $$ % 100000))
while ps -e -o uid= | grep -qx " *$uid"; do uid=$((uid + 1)); done
user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
if [ "$(id -u)" -ne 0 ] || ! "${user[@]}" true 2>/dev/null; then
  echo "skipped: thread limits need root, to run as a user of their own (setpriv)"
else
  mkdir "$work/bin"
  cp "$render" "$work/bin/quendrel-render" && chmod 755 "$work/bin" "$work/bin/quendrel-render"
  # LeakSanitizer's check at the end takes a thread of its own, which the limit refuses.
  under_asan && export ASAN_OPTIONS=detect_leaks=0
  refused_before=$refused
  for limit in 1 2 3 9; do
    for v in "${!views[@]}"; do
      for format in "${formats[@]}"; do
        for n in 1 2 8 256; do
          # shellcheck disable=SC2086
          check "ulimit -u $limit, --threads $n, $format of view $v" "$v" "$format" \
            bash -c "ulimit -u $limit && exec \"\$@\"" - "${user[@]}" "$work/bin/quendrel-render" \
            ${views[$v]} --threads "$n" --format "$format"
        done
      done
    done
  done
  # Both limits at once.
  if ! under_asan; then
    for n in 8 256; do
      check "ulimit -u 3 -v 40000, --threads $n" 0 png \
        bash -c 'ulimit -u 3 -v 40000 && exec "$@"' - "${user[@]}" "$work/bin/quendrel-render" \
        --threads "$n"
    done
  fi
  [ "$refused" -eq "$refused_before" ] || fail "a render was refused under a thread limit alone"
fi

echo "quendrel-render under limits: $drawn runs drawn, $refused refused"
[ "$failures" -eq 0 ] && echo "quendrel-render under limits: all checks passed"
exit "$failures"
