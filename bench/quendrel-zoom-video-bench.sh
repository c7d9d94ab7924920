#!/usr/bin/env bash
# Whole quendrel-render processes drawing a zoom from the default view to the seahorse valley
# at 1920 × 1080, as numbered PNGs, FFV1, VP9 and H.264, beside a process that only draws the
# same frames: frames a second (medians of RUNS runs) and the largest peak memory. With
# --long, the 3840 × 2160 zoom of 600 frames as well, against the same zoom of 60 frames, to
# show that the memory does not grow with the length.
# Usage: bench/quendrel-zoom-video-bench.sh [BUILD-DIR [RUNS [FRAMES]]] [--long]
set -euo pipefail
long=false
arguments=()
for argument in "$@"; do
  [ "$argument" = --long ] && long=true || arguments+=("$argument")
done
build=$(realpath "${arguments[0]:-build}")
runs=${arguments[1]:-3}
frames=${arguments[2]:-60}
render=$build/tools/quendrel-render
drawing=$build/bench/quendrel-zoom-drawing
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

from=(-2.3 -1.3 0.005)
to=(-0.7525 0.12 3e-6)
zoom=(--a "${from[0]}" --b "${from[1]}" --delta "${from[2]}" --to-a "${to[0]}" --to-b "${to[1]}"
  --to-delta "${to[2]}")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Usage: measure NAME FRAMES COMMAND...: prints frames a second and the peak memory in MiB.
measure() {
  local name=$1 count=$2
  shift 2
  : >"$work/runs"
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
    cat "$work/time" >>"$work/runs"
  done
  local seconds memory
  seconds=$(cut -d' ' -f1 "$work/runs" | median)
  memory=$(cut -d' ' -f2 "$work/runs" | sort -g | tail -1)
  printf '| %s | %.1f | %.2f s | %d MiB |\n' "$name" "$(echo "$count / $seconds" | bc -l)" \
    "$seconds" $((memory / 1024))
}

size=1920x1080
echo "Zoom of $frames frames at $size, $runs runs each; $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) threads"
echo
echo "| output | frames a second | time | peak memory |"
echo "|---|---|---|---|"
measure "drawing alone" "$frames" "$drawing" 1920 1080 "$frames" "${from[@]}" "${to[@]}"
measure "numbered PNGs" "$frames" "$render" "${zoom[@]}" --size $size --frames "$frames" -o "$work/out/%04d.png"
for video in mkv webm mp4; do
  measure "$video" "$frames" "$render" "${zoom[@]}" --size $size --frames "$frames" -o "$work/out/zoom.$video"
done

if $long; then
  runs=1
  echo
  echo "| 3840 × 2160 | frames a second | time | peak memory |"
  echo "|---|---|---|---|"
  for count in 60 600; do
    for video in mkv mp4; do
      measure "$video, $count frames" "$count" "$render" "${zoom[@]}" --size 3840x2160 --frames "$count" \
        -o "$work/out/zoom.$video"
    done
  done
fi
