#!/usr/bin/env bash
# vellumine-batch over 20 photographs of 24 megapixels side by side with a shell loop calling
# vellumine-convert once per photograph, in paired runs (loop, batch, loop, batch, ...); prints
# each run's wall time, the medians, their ratio and photographs per second.
# usage: bench/batch.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$build/bench-photo-24mp-q90.jpg
[ -f "$photo" ] || "$top/bench/make_photo.sh" "$photo" 90
mkdir "$work/photos"
for i in $(seq -w 1 20); do cp "$photo" "$work/photos/photo$i.jpg"; done

now() { date +%s.%N; }
loop_times=() batch_times=()
for run in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(now)
  for p in "$work"/photos/*.jpg; do "$build/vellumine-convert" "$p" "$work/out/$(basename "$p")"; done
  loop_times+=("$(echo "$(now) - $start" | bc)")
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(now)
  "$build/vellumine-batch" --out "$work/out" "$work/photos" > /dev/null
  batch_times+=("$(echo "$(now) - $start" | bc)")
  echo "run $run: loop ${loop_times[-1]} s, batch ${batch_times[-1]} s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
loop=$(median "${loop_times[@]}") batch=$(median "${batch_times[@]}")
echo "median: loop $loop s, batch $batch s, batch/loop $(echo "scale=3; $batch / $loop" | bc)," \
  "batch $(echo "scale=2; 20 / $batch" | bc) photographs/s"
