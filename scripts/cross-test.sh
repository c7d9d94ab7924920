#!/usr/bin/env bash
# Builds the window-less part of Quendrel for another processor with Debian's cross compiler,
# runs its platform, renderer and picture-file tests under qemu-user, and holds what its
# quendrel-render draws and reads against the reference, amd64's quendrel-render on the x87
# unit, byte for byte:
#   scripts/cross-test.sh [--quick] arm64|i386 [REFERENCE-QUENDREL-RENDER]
# Without a reference, build/tools/quendrel-render is built and taken.
#
# --quick, as scripts/test.sh runs it, leaves out the tests that hold whole sweeps against the
# x87 loop or the MPFR model, the threads' and the picture bands' tests and AdvanceTimes': the
# comparison with the reference draws whole views, the tests of the arithmetic and the
# conversion run all the same, and under the emulator those would take three quarters of the
# time. Without it every test runs.
set -euo pipefail
quick=false
if [ "${1:-}" = "--quick" ]; then
  quick=true
  shift
fi
architecture=${1:-}
case $architecture in
  arm64) toolchain=aarch64-linux-gnu ;;
  i386) toolchain=i686-linux-gnu ;;
  *)
    echo "usage: scripts/cross-test.sh [--quick] arm64|i386 [REFERENCE-QUENDREL-RENDER]" >&2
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
  -DCMAKE_BUILD_TYPE=Release -DQUENDREL_WINDOW=OFF -DQUENDREL_VIDEO=OFF -DQUENDREL_BENCHMARKS=OFF \
  -DQUENDREL_REFERENCE_RENDER="$reference" >/dev/null
cmake --build "$build" -j"$jobs"
left_out=()
if $quick; then
  left_out=(--exclude-regex '^(ParallelSweep|Shapes/ParallelSweepOfShape|AdvanceTimes|BandSweep|Kernels/FastEscapeAgreesWithX87|Views/SweepAgainstMpfr|EscapeCountAgainstMpfr)[./]')
fi
ctest --test-dir "$build" --output-on-failure --timeout 900 -j"$jobs" "${left_out[@]}"
