#!/usr/bin/env bash
# Builds the conversion's libFuzzer target with clang in a build tree of its own and runs it
# against the MPFR model, from the committed seed corpus, for the given number of seconds.
# Usage: scripts/fuzz.sh [SECONDS [BUILD-DIR]]   (default 300 seconds in build-fuzz)
set -euo pipefail
seconds=${1:-300}
build=$(realpath -m "${2:-build-fuzz}")
cd "$(dirname "$0")/.."
cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$build" -j2 >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# New inputs go to a scratch corpus; the committed seeds are only read.
"$build/text_to_float_fuzz" -max_total_time="$seconds" -max_len=6000 -print_final_stats=1 \
  -artifact_prefix="$build/" "$corpus" tests/fuzz/corpus
