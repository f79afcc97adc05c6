#!/usr/bin/env bash
# Configures and builds Vellumine in the given build folder (default build/). Extra arguments are
# cmake options. A folder is configured afresh when the options differ from those it was
# configured with here (remembered in vellumine-options.txt inside it); a folder configured by
# hand is kept as it is when no options are given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
shift || true
wanted="$*"
remembered="$dir/vellumine-options.txt"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  printf '%s' "$wanted" > "$remembered"
elif { [ -f "$remembered" ] && [ "$(cat "$remembered")" != "$wanted" ]; } ||
     { [ ! -f "$remembered" ] && [ -n "$wanted" ]; }; then
  cmake --fresh -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  printf '%s' "$wanted" > "$remembered"
fi
cmake --build "$dir" --parallel "$(nproc)"
