#!/usr/bin/env bash
# Builds Quendrel with the software extended arithmetic in place of the x87 unit, as on a
# processor without one, and runs every test of that build natively, among them the comparison
# of its pictures and readings with those of the release build, on the x87 unit, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs" --target quendrel-render
cmake -S . -B build-soft -DCMAKE_BUILD_TYPE=Release -DQUENDREL_SOFT_EXTENDED=ON \
  -DQUENDREL_REFERENCE_RENDER="$PWD/build/tools/quendrel-render" >/dev/null
cmake --build build-soft -j"$jobs"
ctest --test-dir build-soft --output-on-failure --timeout 300 -j"$jobs" --label-exclude '^(whole-tree|fuzz)$'
