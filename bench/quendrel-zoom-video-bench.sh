#!/usr/bin/env bash
# Whole quendrel-render processes drawing a zoom from the default view into the seahorse
# valley at 1920 × 1080 and at the window's 769 × 559, as raw counts, numbered PNGs, FFV1, H.264
# and VP9, beside a process that only draws the same frames on all threads: frames a second
# (medians of RUNS runs, the cases taking turns run by run, so that all meet the same stretch of
# a shared machine's time), the time as a ratio to the drawing alone and to the raw counts, the
# largest peak memory and the size of the output. With --long, the memory of 3840 × 2160 zooms
# of 60 and of 600 frames, on a path far outside the set that draws quickly: what a video holds
# does not grow with its length. On fewer cores: taskset -c 0,1 bench/quendrel-zoom-video-bench.sh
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Appends the wall seconds, the peak memory in KiB and the bytes written of one run of the
# command to FILE.
# Usage: measure FILE COMMAND...
measure() {
  local file=$1
  shift
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
  echo "$(cat "$work/time") $(du -sb "$work/out" | cut -f1)" >>"$file"
}

seconds_of() { cut -d' ' -f1 "$1" | median; }

# Usage: row NAME FRAMES FILE [DRAWING-FILE COUNTS-FILE]: frames a second of the median run, its
# time, its ratios to the drawing alone and to the raw counts, the largest memory, the output.
row() {
  local seconds memory bytes ratios=""
  seconds=$(seconds_of "$3")
  memory=$(cut -d' ' -f2 "$3" | sort -g | tail -1)
  bytes=$(cut -d' ' -f3 "$3" | sort -g | tail -1)
  if [ $# -gt 3 ]; then
    ratios=$(printf ' %.2f | %.2f |' "$(echo "$seconds / $(seconds_of "$4")" | bc -l)" \
      "$(echo "$seconds / $(seconds_of "$5")" | bc -l)")
  fi
  printf '| %s | %.1f | %.2f s |%s %d MiB | %.1f MB |\n' "$1" "$(echo "$2 / $seconds" | bc -l)" \
    "$seconds" "$ratios" $((memory / 1024)) "$(echo "$bytes / 1000000" | bc -l)"
}

sizes=(1920x1080 769x559)
cases=(drawing counts png mkv mp4 webm)
names=("drawing alone" "raw counts" "numbered PNGs" "FFV1 (.mkv)" "H.264 (.mp4)" "VP9 (.webm)")
for _ in $(seq "$runs"); do
  for size in "${sizes[@]}"; do
    zoom=(--a "${from[0]}" --b "${from[1]}" --delta "${from[2]}" --to-a "${to[0]}" --to-b "${to[1]}"
      --to-delta "${to[2]}" --size "$size" --frames "$frames")
    measure "$work/$size-drawing" "$drawing" "${size%x*}" "${size#*x}" "$frames" "${from[@]}" "${to[@]}"
    measure "$work/$size-counts" "$render" "${zoom[@]}" --format counts -o "$work/out/%05d.counts"
    measure "$work/$size-png" "$render" "${zoom[@]}" -o "$work/out/%05d.png"
    for video in mkv mp4 webm; do
      measure "$work/$size-$video" "$render" "${zoom[@]}" -o "$work/out/zoom.$video"
    done
  done
done
echo "A zoom of $frames frames, $runs runs each;" \
  "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
for size in "${sizes[@]}"; do
  echo
  echo "| ${size/x/ × } | frames a second | time | to the drawing | to the raw counts | peak memory | output |"
  echo "|---|---|---|---|---|---|---|"
  for i in "${!cases[@]}"; do
    row "${names[$i]}" "$frames" "$work/$size-${cases[$i]}" "$work/$size-drawing" "$work/$size-counts"
  done
done

if $long; then
  far=(--a 2 --b 2 --delta 0.001 --to-delta 0.0005 --size 3840x2160)
  echo
  echo "| 3840 × 2160, far outside the set | frames a second | time | peak memory | output |"
  echo "|---|---|---|---|---|"
  for video in mkv webm mp4; do
    for count in 60 600; do
      : >"$work/long"
      measure "$work/long" "$render" "${far[@]}" --frames "$count" -o "$work/out/zoom.$video"
      row "$video, $count frames" "$count" "$work/long"
    done
  done
fi
