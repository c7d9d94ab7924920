#!/usr/bin/env bash
# quendrel-render's videos under a limit on the threads of their user, from none beside the
# program's own to a few: every format writes its video, of the size and the frames asked for,
# and the lossless one is the file written without a limit, byte for byte; a size the encoder
# refuses and a file that cannot be written keep their own status and line.
# Usage: quendrel-render-video-limits-test.sh QUENDREL-RENDER QUENDREL-RENDER-VIDEO
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A limit on the processes of a user counts every thread, and root has none: the videos are
# written as a user that no process runs as, so that the limit leaves exactly the threads it
# says (see quendrel-render-limits-test.sh).
uid=$((1000000 + $$ % 100000))
while ps -e -o uid= | grep -qx " *$uid"; do uid=$((uid + 1)); done
user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
if [ "$(id -u)" -ne 0 ] || ! "${user[@]}" true 2>/dev/null; then
  echo "skipped: thread limits need root, to run as a user of their own (setpriv)"
  exit 0
fi
mkdir "$work/bin"
cp "$1" "$work/bin/quendrel-render"
cp "$2" "$work/bin/quendrel-render-video"
chmod 755 "$work/bin" "$work/bin"/*
render=$work/bin/quendrel-render
# LeakSanitizer's check at the end takes a thread of its own, which the limit refuses.
grep -q libasan <<<"$(ldd "$work/bin/quendrel-render-video")" && export ASAN_OPTIONS=detect_leaks=0

# Odd sides, and large enough for FFV1's slices.
zoom=(--a -0.75 --b 0.1 --delta 0.002 --to-delta 0.0002 --size 67x49 --frames 5 --threads 8)
"$render" "${zoom[@]}" -o "$work/expected.mkv"

# Runs quendrel-render as the user under a limit of LIMIT threads in a folder of its own, which
# its files go to; its status is in $status, its standard error in $work/err.
# Usage: limited LIMIT ARGUMENTS...
limited() {
  local limit=$1
  shift
  rm -rf "$work/run" && mkdir "$work/run" && chmod 777 "$work/run"
  status=0
  (cd "$work/run" && exec bash -c "ulimit -u $limit && exec \"\$@\"" - "${user[@]}" "$render" "$@" \
    2>"$work/err") || status=$?
}

for limit in 1 2 5; do
  for ending in mkv webm mp4; do
    label="ulimit -u $limit, .$ending"
    limited "$limit" "${zoom[@]}" -o "zoom.$ending"
    if [ "$status" -ne 0 ] || [ -s "$work/err" ]; then
      fail "$label: status $status, said '$(head -c 300 "$work/err")'"
      continue
    fi
    stream=$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=width,height,nb_read_frames -of csv=p=0 "$work/run/zoom.$ending")
    [ "$stream" = 67,49,5 ] || fail "$label: $stream, not 67,49,5"
    if [ "$ending" = mkv ]; then
      cmp -s "$work/run/zoom.mkv" "$work/expected.mkv" || fail "$label: another video than without a limit"
    fi
  done
done

# Usage: expect_failure LIMIT STATUS MESSAGE ARGUMENTS...
expect_failure() {
  local limit=$1 expected=$2 message="quendrel-render: $3"
  shift 3
  limited "$limit" "$@"
  [ "$status" -eq "$expected" ] && [ "$(cat "$work/err")" = "$message" ] && [ -z "$(ls -A "$work/run")" ] ||
    fail "ulimit -u $limit, $*: status $status, said '$(head -c 300 "$work/err")', left '$(ls -A "$work/run")'"
}
for limit in 1 5; do
  expect_failure "$limit" 2 "FFmpeg cannot encode H.264 at 17000x2: invalid width x height (17000x2)" \
    --to-delta 0.001 --frames 5 --size 17000x2 --threads 8 -o z.mp4
  expect_failure "$limit" 2 "FFmpeg cannot encode VP9 at 17000x2: Additional information: Failed to allocate last frame buffer" \
    --to-delta 0.001 --frames 5 --size 17000x2 --threads 8 -o z.webm
  for ending in mkv webm mp4; do
    expect_failure "$limit" 1 "cannot write missing/z.$ending: No such file or directory" \
      "${zoom[@]}" -o "missing/z.$ending"
  done
done

[ "$failures" -eq 0 ] && echo "quendrel-render's videos under thread limits: all checks passed"
exit "$failures"
