#!/usr/bin/env bash
# quendrel-render's zooms as a user runs them: numbered PNGs and videos, each frame exactly the
# picture quendrel-render draws of the frame's texts, FFmpeg's decoding of the lossless video
# included; the files appear whole or not at all, and every bad argument is told in one line
# before anything is drawn. Sizes stay small, so that the whole runs in seconds.
set -euo pipefail
render=$(realpath "$1")
no_encoder=$2 # a library that, preloaded, hides an encoder from FFmpeg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
if grep -q libasan <<<"$(ldd "$render")"; then
  export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/ffmpeg-leaks.supp:print_suppressions=0"
fi

# The a, b and delta lines that --describe prints of a view.
view_of() { "$render" "$@" --describe | grep -E '^(a|b|delta) '; }

# Zooming in and out, with the point both views share off the picture, a picture a single pixel
# wide, and one of odd sides large enough for FFV1's slices: name, size, frames, then the first
# and the last view.
paths=(
  "in 48x36 9 --a -2.3 --b -1.3 --delta 0.1 --to-a -0.8 --to-b -0.2 --to-delta 0.0005"
  "out 48x36 7 --a -0.8 --b -0.2 --delta 0.0005 --to-a -2.3 --to-b -1.3 --to-delta 0.1"
  "off 40x30 6 --a 0 --b 0 --delta 0.01 --to-a 5 --to-b 7 --to-delta 0.008"
  "thin 1x40 8 --a -1.5 --b -1 --delta 0.05 --to-a -1.4 --to-b -0.5 --to-delta 0.005"
  "odd 67x65 5 --a -2.3 --b -1.3 --delta 0.04 --to-a -0.8 --to-b -0.2 --to-delta 0.002"
)
for path in "${paths[@]}"; do
  read -r name size frames first_and_last <<<"$path"
  read -r -a views <<<"$first_and_last"
  first=("${views[@]:0:6}")
  last=(--a "${views[7]}" --b "${views[9]}" --delta "${views[11]}")
  dir="$work/$name"
  mkdir -p "$dir/frames"
  "$render" "${views[@]}" --size "$size" --frames "$frames" -o "$dir/frames/%03d.png" ||
    fail "$name: the PNGs exited $?"
  [ "$(ls "$dir/frames" | wc -l)" -eq "$frames" ] || fail "$name: $(ls "$dir/frames" | wc -l) PNGs"
  [ "$(view_of --view-of "$dir/frames/001.png")" = "$(view_of "${first[@]}")" ] ||
    fail "$name: the first frame is not the first view"
  [ "$(view_of --view-of "$dir/frames/$(printf %03d "$frames").png")" = "$(view_of "${last[@]}")" ] ||
    fail "$name: the last frame is not the last view"
  # Every PNG is the one quendrel-render writes of the texts it carries.
  for png in "$dir"/frames/*.png; do
    "$render" --view-of "$png" --size "$size" -o "$dir/again.png"
    cmp -s "$dir/again.png" "$png" || fail "$name: $(basename "$png") is not the picture of its texts"
  done
  # The lossless video decodes to exactly those pictures, and its list of views redraws them.
  "$render" "${views[@]}" --size "$size" --frames "$frames" -o "$dir/zoom.mkv" ||
    fail "$name: the FFV1 video exited $?"
  ffmpeg -v error -i "$dir/zoom.mkv" -f rawvideo -pix_fmt rgb24 "$dir/video.rgb"
  ffmpeg -v error -i "$dir/frames/%03d.png" -f rawvideo -pix_fmt rgb24 "$dir/frames.rgb"
  cmp -s "$dir/video.rgb" "$dir/frames.rgb" || fail "$name: the FFV1 video decodes to other pictures"
  # On any number of threads.
  for threads in 1 3 64; do
    "$render" "${views[@]}" --size "$size" --frames "$frames" --threads "$threads" \
      -o "$dir/threads.mkv" || fail "$name: the FFV1 video on $threads threads exited $?"
    ffmpeg -v error -y -i "$dir/threads.mkv" -f rawvideo -pix_fmt rgb24 "$dir/video.rgb"
    cmp -s "$dir/video.rgb" "$dir/frames.rgb" ||
      fail "$name: the FFV1 video on $threads threads decodes to other pictures"
  done
  [ "$(wc -l <"$dir/zoom.mkv.views")" -eq "$frames" ] || fail "$name: the list has no line a frame"
  frame=0
  while read -r a b delta; do
    frame=$((frame + 1))
    "$render" --a "$a" --b "$b" --delta "$delta" --size "$size" --format counts -o "$dir/line.counts"
    "$render" --view-of "$dir/frames/$(printf %03d "$frame").png" --size "$size" --format counts \
      -o "$dir/frame.counts"
    cmp -s "$dir/line.counts" "$dir/frame.counts" || fail "$name: line $frame of the list is another view"
  done <"$dir/zoom.mkv.views"
done

# VP9 and H.264 hold the frames, size and rate asked for, odd sides too; the list lies beside
# them.
zoom=(--a -2.3 --b -1.3 --delta 0.1 --to-a -0.8 --to-b -0.2 --to-delta 0.001 --size 48x36)
for size in 48x36 49x37 1x1; do
  for video in zoom.webm zoom.mp4; do
    "$render" "${zoom[@]}" --size "$size" --seconds 1.5 --fps 8 -o "$work/$video" || fail "$size $video exited $?"
    stream=$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$work/$video")
    expected=$([ "$video" = zoom.webm ] && echo vp9 || echo h264),${size/x/,},8/1,12
    [ "$stream" = "$expected" ] || fail "$size $video: $stream, not $expected"
    # What FFmpeg decodes: frames of exactly that size.
    bytes=$(ffmpeg -v error -i "$work/$video" -f rawvideo -pix_fmt rgb24 - | wc -c)
    [ "$bytes" -eq $((12 * 3 * ${size/x/*})) ] || fail "$size $video: decodes to $bytes bytes"
    [ "$(wc -l <"$work/$video.views")" -eq 12 ] || fail "$size $video: the list has no line a frame"
  done
done

# A sequence in another format: each frame the raw counts of the frame's view.
mkdir -p "$work/counts"
"$render" "${zoom[@]}" --frames 4 --format counts -o "$work/counts/%d.counts" || fail "counts frames exited $?"
"$render" "${zoom[@]}" --frames 4 -o "$work/counts/%d.png"
for frame in 1 2 3 4; do
  "$render" --view-of "$work/counts/$frame.png" --size 48x36 --format counts -o "$work/counts/again"
  cmp -s "$work/counts/again" "$work/counts/$frame.counts" || fail "counts frame $frame is not its view's counts"
done

# --describe prints the list of the views and draws nothing.
(cd "$work" && "$render" "${zoom[@]}" --frames 5 --describe -o none.mkv >"$work/described") ||
  fail "describing a zoom exited $?"
[ "$(wc -l <"$work/described")" -eq 5 ] && [ "$(head -1 "$work/described")" = "-2.3 -1.3 0.1" ] ||
  fail "describing a zoom printed $(cat "$work/described")"
[ ! -e "$work/none.mkv" ] || fail "describing a zoom wrote a video"

# A progress line on a terminal, and nothing on a file.
script -qec "$render ${zoom[*]} --frames 12 -o $work/progress.mkv" /dev/null >"$work/terminal"
grep -q '12 of 12 frames, .* frames a second, 0:00 left' "$work/terminal" ||
  fail "no progress line on a terminal: $(cat -v "$work/terminal")"
"$render" "${zoom[@]}" --frames 12 -o "$work/quiet.mkv" 2>"$work/err"
[ ! -s "$work/err" ] || fail "progress where the standard error is a file: $(cat "$work/err")"

# Every bad argument: its status, one line, and nothing left where the files were to go.
expect_failure() {
  local expected=$1 message=$2
  shift 2
  local dir="$work/case"
  rm -rf "$dir" && mkdir "$dir"
  local status=0
  (cd "$dir" && exec "$render" "$@" 2>"$work/err") || status=$?
  [ "$status" -eq "$expected" ] || fail "$* exited $status, not $expected"
  [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(cat "$work/err")" = "quendrel-render: $message" ] ||
    fail "$*: said '$(cat "$work/err")', not '$message'"
  [ -z "$(ls -A "$dir")" ] || fail "$*: left $(ls -A "$dir")"
}
to=(--to-delta 0.001)
for frames in 1 0 2147483648 -3; do
  expect_failure 2 "--frames: '$frames' is not a number of frames from 2 to 2147483647" "${to[@]}" \
    --frames "$frames" -o z.mkv
done
expect_failure 2 "--seconds: 0.04 s at 30 frames a second make fewer than 2 frames, the least a zoom takes" \
  "${to[@]}" --seconds 0.04 -o z.mkv
expect_failure 2 "--seconds: 'soon' is not a length in seconds" "${to[@]}" --seconds soon -o z.mkv
expect_failure 2 "--seconds: 3e6 s at 1000 frames a second make more than 2147483647 frames, the most a zoom takes" \
  "${to[@]}" --seconds 3e6 --fps 1000 -o z.mkv
expect_failure 2 "--fps: '0' is not a number of frames a second from 1 to 1000" \
  "${to[@]}" --seconds 1 --fps 0 -o z.mkv
expect_failure 2 "--frames and --seconds: a zoom's length is given by one of them" \
  "${to[@]}" --frames 5 --seconds 1 -o z.mkv
expect_failure 2 "a zoom needs its length: --frames N or --seconds S" "${to[@]}" -o z.mkv
expect_failure 2 "--format counts: a video holds pictures; a zoom's counts go to files named by a pattern with one number field (frames/%05d.counts)" \
  "${to[@]}" --frames 5 --format counts -o z.webm
expect_failure 2 "--frames: no zoom is asked for (--to-a, --to-b, --to-delta or --to-view)" \
  --frames 5 -o z.mkv
expect_failure 2 "--to-delta: a zoom takes steps that are normal numbers, neither 0 nor subnormal, in both views" \
  --to-delta 0 --frames 5 -o z.mkv
expect_failure 2 "--to-delta: the two views' steps have opposite signs, and no zoom turns a picture round" \
  --to-delta -0.001 --frames 5 -o z.mkv
expect_failure 2 "'0,001' ist kein gültiger Gleitkommawert." --to-delta 0,001 --frames 5 -o z.mkv
for output in z.mkv %02d.png; do
  for frames in 5 2147483647; do
    expect_failure 2 "frame $frames of the zoom would overflow (Gleitkommaüberlauf); a zoom is drawn whole or not at all" \
      --a 0 --b 0 --delta 0.01 --to-delta 1e38 --size 8x8 --frames "$frames" -o "$output"
  done
done
expect_failure 2 "frame 1 of the zoom would overflow (Gleitkommaüberlauf); a zoom is drawn whole or not at all" \
  --a 0 --b 0 --delta 1e38 --to-delta 0.01 --size 8x8 --frames 5 --describe
for output in z.png frames/z.png "%s.png" "%d-%d.png" "%x.png" "-"; do
  expect_failure 2 "-o: a zoom is written to a video ending in .mkv, .webm or .mp4, or to PNGs named by a pattern with one number field (frames/%05d.png), not '$output'" \
    "${to[@]}" --frames 5 -o "$output"
done
expect_failure 2 "FFmpeg cannot encode H.264 at 17000x2: invalid width x height (17000x2)" \
  "${to[@]}" --frames 5 --size 17000x2 -o z.mp4
# libvpx refuses a side beyond its frame buffers' limit only at the first frame it encodes.
for size in 17000x2 2x16385; do
  expect_failure 2 "FFmpeg cannot encode VP9 at $size: Additional information: Failed to allocate last frame buffer" \
    "${to[@]}" --frames 5 --size "$size" -o z.webm
done
expect_failure 1 "cannot write missing/z.mkv: No such file or directory" "${to[@]}" --frames 5 \
  --size 8x8 -o missing/z.mkv
expect_failure 1 "cannot write missing/01.png: No such file or directory" "${to[@]}" --frames 5 \
  --size 8x8 -o missing/%02d.png
# FFmpeg built without an encoder (AddressSanitizer must come first of all preloads).
if grep -q libasan <<<"$(ldd "$render")"; then
  echo "skipped: a preloaded library under AddressSanitizer"
else
  export LD_PRELOAD=$no_encoder
  for encoder in ffv1:FFV1:mkv libvpx-vp9:VP9:webm libx264:H.264:mp4; do
    IFS=: read -r name codec ending <<<"$encoder"
    NO_ENCODER=$name expect_failure 2 "FFmpeg has no $codec encoder ($name)" "${to[@]}" \
      --frames 5 --size 8x8 -o "z.$ending"
  done
  unset LD_PRELOAD
fi

# A file that cannot be written whole leaves nothing, neither the video nor its list.
mkdir "$work/limit"
status=0
(cd "$work/limit" && ulimit -f 64 && trap '' XFSZ &&
  exec "$render" "${zoom[@]}" --size 320x240 --frames 30 -o z.mkv 2>"$work/err") || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "quendrel-render: cannot write z.mkv: File too large" ] ||
  fail "beyond the file size limit: $status, $(cat "$work/err")"
[ -z "$(ls -A "$work/limit")" ] || fail "beyond the file size limit: left $(ls -A "$work/limit")"

# Ended by a signal while it draws, even one no program can catch, a video leaves nothing:
# neither the video nor its list. The drawing has begun once its files are open.
long_zoom=(--a -0.75 --b -0.1 --delta 1e-3 --to-delta 1e-6 --size 1000x1000 --frames 400)
holds_files() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q "$work/term"; }
for output in z.mkv z.webm; do
  for signal in TERM KILL; do
    rm -rf "$work/term" && mkdir "$work/term"
    (cd "$work/term" && ulimit -c 0 && exec "$render" "${long_zoom[@]}" -o "$output") &
    drawing=$!
    deadline=$((SECONDS + 120))
    until holds_files "$drawing" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
    sleep 0.5
    kill "-$signal" "$drawing"
    status=0
    wait "$drawing" || status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$output, SIG$signal: exited $status"
    [ -z "$(ls -A "$work/term")" ] || fail "$output, SIG$signal: left $(ls -A "$work/term")"
  done
done

# Every file in the folder is a whole frame: the PNG quendrel-render draws of its texts.
whole_frames() {
  local png
  for png in "$1"/*.png; do
    [ -f "$png" ] || continue
    "$render" --view-of "$png" --size "$2" -o "$work/again.png" 2>/dev/null &&
      cmp -s "$work/again.png" "$png" || return 1
  done
}
# A PNG sequence of any length starts at once and writes each frame whole as it is done;
# ended by a signal, it keeps those, says how many (where the signal can be caught) and
# leaves nothing half-written.
endless=(--a -2.3 --b -1.3 --delta 0.005 --to-delta 1e-6 --size 64x48 --frames 2147483647)
for signal in TERM KILL; do
  rm -rf "$work/term" && mkdir "$work/term"
  (cd "$work/term" && ulimit -c 0 && exec "$render" "${endless[@]}" -o %010d.png 2>"$work/err") &
  drawing=$!
  deadline=$((SECONDS + 120))
  until [ -e "$work/term/0000000003.png" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
  kill "-$signal" "$drawing"
  status=0
  wait "$drawing" || status=$?
  written=$(ls "$work/term" | wc -l)
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] && [ "$written" -ge 3 ] ||
    fail "an endless sequence, SIG$signal: exited $status with $written frames"
  [ -z "$(ls -A "$work/term" | grep -v '^[0-9]\{10\}\.png$')" ] && whole_frames "$work/term" 64x48 ||
    fail "an endless sequence, SIG$signal: left $(ls -A "$work/term" | tail -3), not whole frames"
  if [ "$signal" = TERM ]; then
    [ "$(cat "$work/err")" = "quendrel-render: ended by a signal; $written of 2147483647 frames written" ] ||
      fail "an endless sequence, SIG$signal: said '$(cat "$work/err")' with $written frames"
  fi
done
# Where the file system has no unnamed files, a frame waits under a name of its own while it
# is drawn, and a terminated sequence removes it.
if [ -n "${NO_UNNAMED_FILES:-}" ] && ! grep -q libasan <<<"$(ldd "$render")"; then
  rm -rf "$work/named" && mkdir "$work/named"
  (cd "$work/named" && LD_PRELOAD=$NO_UNNAMED_FILES exec "$render" "${long_zoom[@]}" -o %03d.png 2>/dev/null) &
  drawing=$!
  deadline=$((SECONDS + 120))
  until ls -A "$work/named" | grep -q '^\.quendrel-' || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
  kill -TERM "$drawing"
  wait "$drawing" || true
  [ -z "$(ls -A "$work/named" | grep -v '^[0-9]\{3\}\.png$')" ] && whole_frames "$work/named" 1000x1000 ||
    fail "without unnamed files: left $(ls -A "$work/named" | tail -3)"
else
  echo "skipped: a file system without unnamed files"
fi

# A sequence longer than the open files allowed writes every frame; a frame that cannot be
# written stops it, keeping the frames before and saying how many, with the status of its cause.
rm -rf "$work/many" && mkdir "$work/many"
(cd "$work/many" && ulimit -n 1024 &&
  exec "$render" --a -2.3 --b -1.3 --delta 0.005 --to-delta 1e-6 --size 8x6 --frames 1300 -o %04d.png) ||
  fail "1300 frames under 1024 open files: exited $?"
[ "$(ls "$work/many" | wc -l)" -eq 1300 ] || fail "1300 frames under 1024 open files: $(ls "$work/many" | wc -l) written"
rm -rf "$work/stuck" && mkdir -p "$work/stuck/03.png/inside"
status=0
(cd "$work/stuck" && exec "$render" "${zoom[@]}" --frames 5 -o %02d.png 2>"$work/err") || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "quendrel-render: cannot write 03.png: Is a directory; 2 of 5 frames written" ] ||
  fail "a frame that cannot be written: $status, $(cat "$work/err")"
[ "$(ls "$work/stuck")" = "$(printf '01.png\n02.png\n03.png')" ] && whole_frames "$work/stuck" 48x36 ||
  fail "a frame that cannot be written: left $(ls "$work/stuck")"

# --describe of any length prints its first lines at once.
status=0
timeout 120 "$render" "${endless[@]}" --describe | head -3 >"$work/described" || status=$?
[ "$(wc -l <"$work/described")" -eq 3 ] && [ "$(head -1 "$work/described")" = "-2.3 -1.3 0.005" ] ||
  fail "describing an endless zoom: $status, $(cat "$work/described")"

[ "$failures" -eq 0 ] && echo "quendrel-render zooms: all checks passed"
exit "$failures"
