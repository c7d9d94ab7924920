#!/usr/bin/env bash
# Runs every test of the window under Xvfb TIMES times in a row (10 unless given) while
# stress-ng keeps every processor busy beside them, and prints how many runs of each passed.
# A test that waits a fixed time for what load delays fails here.
#   scripts/window-tests-under-load.sh [BUILD [TIMES]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
times=${2:-10}
scripts/install-deps.sh
[ -f "$build/CTestTestfile.cmake" ] || {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)"
}
stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT

mapfile -t tests < <(ctest --test-dir "$build" -N -R 'Xvfb' | sed -n 's/^ *Test *#[0-9]*: //p')
failed=0
for test in "${tests[@]}"; do
  passed=0
  for _ in $(seq "$times"); do
    if ctest --test-dir "$build" -R "^$test\$" --output-on-failure >"$build/under-load.log" 2>&1; then
      passed=$((passed + 1))
    else
      tail -20 "$build/under-load.log"
    fi
  done
  echo "$test: $passed of $times passed under load"
  [ "$passed" -eq "$times" ] || failed=1
done
exit "$failed"
