#!/usr/bin/env bash
# Installs what is missing, builds Vellumine with its tests and benchmarks and runs every test;
# non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/install-deps.sh" run test
"$top/tools/build.sh" "$top/build"
cd "$top/build"
ctest --output-on-failure --parallel "$(nproc)"
