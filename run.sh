#!/usr/bin/env bash
# Installs what the programs need when it is missing, builds them (no tests, benchmarks or
# hand-run tools) and starts Vellumine.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh" run
"$top/tools/build.sh" "$top/build" -DBUILD_TESTING=OFF -DVELLUMINE_BENCHMARKS=OFF \
  -DVELLUMINE_TOOLS=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$top/build/vellumine"
fi
out="$top/build/sketch-of-4.jpg"
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
echo "Converting the sample photograph $top/data/4.jpg with vellumine-convert instead ..."
"$top/build/vellumine-convert" "$top/build/4.jpg" "$out"
echo "The sketch is at $out"
