#!/usr/bin/env bash
# Builds Quendrel and runs every test: the release build with a short run of each fuzz target;
# the window-less part built for arm64 and for i386, the tests of its arithmetic, conversion and
# picture files run under qemu-user and its pictures held against the release build's, which
# the x87 unit computes (scripts/cross-test.sh without --quick runs all of its tests); then the
# unit and window tests again in a build with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

for architecture in arm64 i386; do
  scripts/cross-test.sh --quick "$architecture" build/tools/quendrel-render
done

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON -DQUENDREL_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j"$jobs" --label-exclude '^(whole-tree|fuzz)$'
