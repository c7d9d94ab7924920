#!/usr/bin/env bash
# Builds Quendrel and runs every test: the release build with a short run of each fuzz target;
# the window-less part built for arm64 and for i386, the tests of its arithmetic, conversion and
# picture files run under qemu-user and its pictures held against the release build's, which
# the x87 unit computes (scripts/cross-test.sh without --quick runs all of its tests); then the
# unit and window tests again in a build with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer. Each stage's time is printed as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
started=$SECONDS
stage() { echo "== $1: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"; started=$SECONDS; }

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
stage "release build"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"
stage "release tests"

for architecture in arm64 i386; do
  scripts/cross-test.sh --quick "$architecture" build/tools/quendrel-render
  stage "$architecture build and tests under qemu-user"
done

# Line tables are all that a sanitizer's report needs, and lld links the instrumented programs
# far faster than ld: together a quarter off this build's time on 2 cores.
lld=-fuse-ld=lld
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON -DQUENDREL_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=$lld -DCMAKE_SHARED_LINKER_FLAGS=$lld \
  -DCMAKE_MODULE_LINKER_FLAGS=$lld >/dev/null
cmake --build build-sanitize -j"$jobs"
stage "sanitizer build"
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j"$jobs" --label-exclude '^(whole-tree|fuzz)$'
stage "sanitizer tests"
