#!/usr/bin/env bash
# Builds Quendrel and starts it as scripts/start-window.sh does (a German numeric locale unless
# one is set); without a display it draws the default view to a PNG instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  build/tools/quendrel-render -o build/default.png
  echo "No display to open the window on; quendrel-render drew the default view into build/default.png"
  exit 0
fi
exec scripts/start-window.sh build/mainwindow/quendrel
