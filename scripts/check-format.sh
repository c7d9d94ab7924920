#!/usr/bin/env bash
# Fails when clang-format would change one of our C++ files.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=()
for folder in renderer platform mainwindow tools tests bench; do
  [ -d "$folder" ] && folders+=("$folder")
done
find "${folders[@]}" -name '*.cpp' -o -name '*.h' |
  xargs -r clang-format --dry-run --Werror
