#!/usr/bin/env bash
# Builds the window-less part of Quendrel for another processor with Debian's cross compiler,
# runs its platform, renderer and picture-file tests under qemu-user, and holds what its
# quendrel-render draws and reads against the reference, amd64's quendrel-render on the x87
# unit, byte for byte:
#   scripts/cross-test.sh arm64|i386 [REFERENCE-QUENDREL-RENDER]
# Without a reference, build/tools/quendrel-render is built and taken.
#
# The tests of the sweep's threads and of AdvanceTimes' shortcut are left out: their logic is
# the same on every processor and the native builds test it, while under the emulator they
# would take half of the time.
set -euo pipefail
architecture=${1:-}
case $architecture in
  arm64) toolchain=aarch64-linux-gnu ;;
  i386) toolchain=i686-linux-gnu ;;
  *)
    echo "usage: scripts/cross-test.sh arm64|i386 [REFERENCE-QUENDREL-RENDER]" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh --cross "$architecture"
jobs=$(nproc)

reference=${2:-}
if [ -z "$reference" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$jobs" --target quendrel-render
  reference=build/tools/quendrel-render
fi
reference=$(realpath "$reference")

build=build-cross-$architecture
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUENDREL_WINDOW=OFF -DQUENDREL_BENCHMARKS=OFF \
  -DQUENDREL_REFERENCE_RENDER="$reference" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure --timeout 900 -j"$jobs" \
  --exclude-regex '^(ParallelSweep\.|Shapes/ParallelSweepOfShape\.|AdvanceTimes\.)'
