#!/usr/bin/env bash
# Lists a tree of 100,000 small files in 1,000 folders with findall and with find, side by side
# (warm file-system cache; medians of RUNS).
# usage: bench/findall.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/findall_bench" "$work/tree" 1 > /dev/null  # makes the tree, warms the cache
times=()
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  find "$work/tree" -name '*.jpg' -o -name '*.bmp' > /dev/null
  times+=("$(echo "$(date +%s.%N) - $start" | bc)")
done
echo "find: median $(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p") s over $runs runs"
"$build/bench/findall_bench" "$work/tree" "$runs"
