#!/usr/bin/env bash
# vellumine-batch over 20 photographs of 24 megapixels side by side with a shell loop calling
# vellumine-convert once per photograph, in paired runs (loop, batch, loop, batch, ...), and the
# run keeping each photograph and sketch as the batch window has it (batch_run_bench); prints
# each run's wall and CPU time, the medians, the ratio and photographs per second.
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

# Wall seconds and CPU seconds (user + system, all threads and children) of one command.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" > /dev/null
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time"
}
loop_wall=() loop_cpu=() batch_wall=() batch_cpu=() keep_wall=()
for run in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out"
  read -r wall cpu < <(timed bash -c 'for p in "$2"/photos/*.jpg; do
      "$1" "$p" "$2/out/$(basename "$p")" || exit 1; done' loop "$build/vellumine-convert" "$work")
  loop_wall+=("$wall") loop_cpu+=("$cpu")
  rm -rf "$work/out" && mkdir "$work/out"
  read -r wall cpu < <(timed "$build/vellumine-batch" --out "$work/out" "$work/photos")
  batch_wall+=("$wall") batch_cpu+=("$cpu")
  rm -rf "$work/out" && mkdir "$work/out"
  read -r wall cpu < <(timed "$build/bench/batch_run_bench" "$work/photos" "$work/out")
  keep_wall+=("$wall")
  echo "run $run: loop ${loop_wall[-1]} s (cpu ${loop_cpu[-1]}), batch ${batch_wall[-1]} s" \
    "(cpu ${batch_cpu[-1]}), run keeping pictures ${keep_wall[-1]} s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
loop=$(median "${loop_wall[@]}") batch=$(median "${batch_wall[@]}") keep=$(median "${keep_wall[@]}")
echo "median wall: loop $loop s, batch $batch s, batch/loop $(echo "scale=3; $batch / $loop" | bc)," \
  "batch $(echo "scale=2; 20 / $batch" | bc) photographs/s;" \
  "keeping pictures $keep s, $(echo "scale=2; 20 / $keep" | bc) photographs/s"
echo "median cpu: loop $(median "${loop_cpu[@]}") s, batch $(median "${batch_cpu[@]}") s"
