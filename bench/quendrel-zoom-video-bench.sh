#!/usr/bin/env bash
# Whole quendrel-render processes drawing a zoom from the default view into the seahorse
# valley at 1920 × 1080, as numbered PNGs, FFV1, VP9 and H.264, beside a process that only
# draws the same frames: frames a second (medians of RUNS runs, the cases taking turns run by
# run, so that all meet the same stretch of a shared machine's time) and the largest peak
# memory. With --long, the memory of 3840 × 2160 zooms of 60 and of 600 frames, on a path far
# outside the set that draws quickly: what a video holds does not grow with its length.
# Usage: bench/quendrel-zoom-video-bench.sh [BUILD-DIR [RUNS [FRAMES]]] [--long]
set -euo pipefail
long=false
arguments=()
for argument in "$@"; do
  if [ "$argument" = --long ]; then long=true; else arguments+=("$argument"); fi
done
build=$(realpath "${arguments[0]:-build}")
runs=${arguments[1]:-3}
frames=${arguments[2]:-60}
render=$build/tools/quendrel-render
drawing=$build/bench/quendrel-zoom-drawing
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

from=(-2.3 -1.3 0.005)
to=(-0.74722 0.1113 2e-5)
zoom=(--a "${from[0]}" --b "${from[1]}" --delta "${from[2]}" --to-a "${to[0]}" --to-b "${to[1]}"
  --to-delta "${to[2]}" --size 1920x1080 --frames "$frames")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Appends the wall seconds and the peak memory in KiB of one run of the command to FILE.
# Usage: measure FILE COMMAND...
measure() {
  local file=$1
  shift
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
  cat "$work/time" >>"$file"
}

# Usage: row NAME FRAMES FILE: frames a second of the median run, its time, the largest memory.
row() {
  local seconds memory
  seconds=$(cut -d' ' -f1 "$3" | median)
  memory=$(cut -d' ' -f2 "$3" | sort -g | tail -1)
  printf '| %s | %.2f | %.2f s | %d MiB |\n' "$1" "$(echo "$2 / $seconds" | bc -l)" "$seconds" \
    $((memory / 1024))
}

cases=(drawing png mkv webm mp4)
for _ in $(seq "$runs"); do
  measure "$work/drawing" "$drawing" 1920 1080 "$frames" "${from[@]}" "${to[@]}"
  measure "$work/png" "$render" "${zoom[@]}" -o "$work/out/%04d.png"
  for video in mkv webm mp4; do
    measure "$work/$video" "$render" "${zoom[@]}" -o "$work/out/zoom.$video"
  done
done
echo "A zoom of $frames frames at 1920 × 1080, $runs runs each;" \
  "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
echo
echo "| output | frames a second | time | peak memory |"
echo "|---|---|---|---|"
names=("drawing alone" "numbered PNGs" "FFV1 (.mkv)" "VP9 (.webm)" "H.264 (.mp4)")
for i in "${!cases[@]}"; do row "${names[$i]}" "$frames" "$work/${cases[$i]}"; done

if $long; then
  far=(--a 2 --b 2 --delta 0.001 --to-delta 0.0005 --size 3840x2160)
  echo
  echo "| 3840 × 2160, far outside the set | frames a second | time | peak memory |"
  echo "|---|---|---|---|"
  for video in mkv webm mp4; do
    for count in 60 600; do
      : >"$work/long"
      measure "$work/long" "$render" "${far[@]}" --frames "$count" -o "$work/out/zoom.$video"
      row "$video, $count frames" "$count" "$work/long"
    done
  done
fi
