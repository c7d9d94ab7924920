#!/usr/bin/env bash
# Whole quendrel-render processes as a user runs them, timed with their peak memory: the
# seahorse valley view at 4096 × 4096 as a PNG, on all cores and on one, and as raw counts, and
# once at 32768 × 32768. The same view as a PNG at 4096 × 4096 and at 16384 × 16384 on all
# threads and on one, the runs taking turns, gives the threads' speed-up pair by pair. Given another quendrel-render (an older build, say), each run of it
# follows one of this build's, so that both are measured in the same stretch of the machine's
# time; the ratios are taken pair by pair. The 32768 × 32768 PNG is then checked against the
# counts that the same view gives in memory.
# Usage: bench/quendrel-render-bench.sh [BUILD-DIR [OTHER-QUENDREL-RENDER [RUNS]]]
#        (default build, no other, 5 runs of each 4096 × 4096 case)
set -euo pipefail
build=$(realpath "${1:-build}")
other=${2:-}
runs=${3:-5}
render=$build/tools/quendrel-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seahorse=(--a -0.7525 --b 0.12 --delta 3e-6)
seahorse16384=(--a -0.7525 --b 0.12 --delta 7.5e-7 --size 16384x16384)
large=(--a -0.7525 --b 0.12 --delta 3.75e-7 --size 32768x32768)

# Prints the wall seconds and the peak resident memory in KiB of one run; the seconds from bash's
# clock, as time's hundredths are too coarse for a run on all cores.
measure() {
  local start=${EPOCHREALTIME/,/.}
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null
  local end=${EPOCHREALTIME/,/.}
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(cat "$work/time")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Usage: compare NAME RUNNER... -- ARGUMENT...: RUNNER is put before each binary (taskset, say).
compare() {
  local name=$1
  shift
  local runner=()
  while [ "$1" != -- ]; do runner+=("$1"); shift; done
  shift
  : >"$work/this" && : >"$work/other" && : >"$work/ratio"
  for _ in $(seq "$runs"); do
    read -r seconds memory < <(measure "${runner[@]}" "$render" "$@" -o "$work/this.png")
    echo "$seconds $memory" >>"$work/this"
    if [ -n "$other" ]; then
      read -r other_seconds other_memory < <(measure "${runner[@]}" "$other" "$@" -o "$work/other.png")
      echo "$other_seconds $other_memory" >>"$work/other"
      awk -v a="$other_seconds" -v b="$seconds" 'BEGIN { print a / b }' >>"$work/ratio"
    fi
  done
  printf '%-34s %8.3f s %8.0f MiB' "$name" "$(cut -d' ' -f1 "$work/this" | median)" \
    "$(cut -d' ' -f2 "$work/this" | sort -g | tail -1 | awk '{ print $1 / 1024 }')"
  if [ -n "$other" ]; then
    printf '   other %8.3f s %8.0f MiB   other / this %5.2f (%s to %s)' \
      "$(cut -d' ' -f1 "$work/other" | median)" \
      "$(cut -d' ' -f2 "$work/other" | sort -g | tail -1 | awk '{ print $1 / 1024 }')" \
      "$(median <"$work/ratio")" "$(sort -g "$work/ratio" | head -1 | xargs printf %.2f)" \
      "$(sort -g "$work/ratio" | tail -1 | xargs printf %.2f)"
  fi
  echo
}

# Usage: speedup NAME ARGUMENT...: the median of the ratios of a run on one thread to the run on
# all threads before it; the other quendrel-render's pair of runs follows this one's.
speedup() {
  local name=$1
  shift
  local binary
  for binary in this other; do
    : >"$work/$binary-all" && : >"$work/$binary-one" && : >"$work/$binary-ratio"
  done
  for _ in $(seq "$runs"); do
    for binary in this other; do
      local program=$render
      if [ "$binary" = other ]; then
        [ -n "$other" ] || continue
        program=$other
      fi
      read -r all _ < <(measure "$program" "$@" -o "$work/this.png")
      read -r one _ < <(measure "$program" "$@" --threads 1 -o "$work/this.png")
      echo "$all" >>"$work/$binary-all" && echo "$one" >>"$work/$binary-one"
      awk -v a="$one" -v b="$all" 'BEGIN { print a / b }' >>"$work/$binary-ratio"
    done
  done
  for binary in this other; do
    [ -s "$work/$binary-ratio" ] || continue
    printf '%-34s %-5s %8.3f s on %d threads %8.3f s on one   one / all %5.2f (%s to %s)\n' \
      "$name" "$binary" "$(median <"$work/$binary-all")" "$(nproc)" "$(median <"$work/$binary-one")" \
      "$(median <"$work/$binary-ratio")" \
      "$(sort -g "$work/$binary-ratio" | head -1 | xargs printf %.2f)" \
      "$(sort -g "$work/$binary-ratio" | tail -1 | xargs printf %.2f)"
  done
}

echo "$(lscpu | grep 'Model name' | sed 's/  */ /g'), $(nproc) cores; medians of $runs runs, peak memory the largest"
compare "seahorse 4096 x 4096, all cores" -- "${seahorse[@]}" --size 4096x4096
compare "seahorse 4096 x 4096, one core" taskset -c 0 -- "${seahorse[@]}" --size 4096x4096
compare "seahorse 4096 x 4096, counts" -- "${seahorse[@]}" --size 4096x4096 --format counts
speedup "seahorse 4096 x 4096 PNG" "${seahorse[@]}" --size 4096x4096
speedup "seahorse 16384 x 16384 PNG" "${seahorse16384[@]}"
runs=1 compare "seahorse 32768 x 32768, all cores" -- "${large[@]}"
mv "$work/this.png" "$work/large.png"
"$render" "${large[@]}" --format counts -o "$work/large.counts"
"$build/bench/quendrel-png-matches-counts" "$work/large.png" "$work/large.counts"
