#!/usr/bin/env bash
# Fails when clang-format would change one of our C++ files.
set -euo pipefail
cd "$(dirname "$0")/.."
find renderer platform picturefile mainwindow tools tests bench packaging -name '*.cpp' -o -name '*.h' |
  xargs -r clang-format --dry-run --Werror
