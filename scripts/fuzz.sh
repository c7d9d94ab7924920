#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build tree of their own and runs each of the
# given targets for the given number of seconds, from its committed seed corpus:
#   conversion  the text-to-number conversion against its MPFR model
#   sweep       the sweep with the fast kernels against the plain x87 loop
#   bands       the sweep in bands of rows against the sweep into memory
#   view        the reading of a view from a PNG's bytes, in little memory
# Usage: scripts/fuzz.sh [SECONDS [BUILD-DIR [TARGET...]]]
#        (default 300 seconds each, in build-fuzz, every target one after the other)
set -euo pipefail
seconds=${1:-300}
build=$(realpath -m "${2:-build-fuzz}")
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(conversion sweep bands view)
cd "$(dirname "$0")/.."

# Runs of several targets may start at once (ctest -j); one builds, the others wait for it.
mkdir -p "$build"
(
  flock 9
  cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
  cmake --build "$build" -j2 >/dev/null
) 9>"$build/build.lock"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  # Any allocation beyond the limit is a fault: the view reader's memory has a fixed bound.
  malloc_limit=()
  case $target in
    conversion) binary=text_to_float_fuzz corpus=text-to-float-corpus max_len=6000 ;;
    sweep) binary=sweep_fuzz corpus=sweep-corpus max_len=26 ;;
    bands) binary=band_sweep_fuzz corpus=band-sweep-corpus max_len=27 ;;
    view) binary=png_view_fuzz corpus=png-view-corpus max_len=4096 malloc_limit=(-malloc_limit_mb=16) ;;
    *)
      echo "fuzz.sh: unknown target '$target' (conversion, sweep, bands or view)" >&2
      exit 2
      ;;
  esac
  # New inputs go to a scratch corpus; the committed seeds are only read.
  mkdir "$scratch/$target"
  "$build/$binary" -max_total_time="$seconds" -max_len="$max_len" "${malloc_limit[@]}" \
    -print_final_stats=1 \
    -artifact_prefix="$build/$target-" "$scratch/$target" "tests/fuzz/$corpus"
done
