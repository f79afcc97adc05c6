#!/usr/bin/env bash
# vellumine-batch with a texture stretched over every sketch, against `xargs -P2` running
# vellumine-convert with the same texture once per photograph: 8 photographs of 24 megapixels and a
# 24-megapixel texture, in paired runs (xargs, batch, xargs, batch, ...). Prints each run's wall
# time, the medians and their ratio (batch / xargs).
# usage: bench/batch_texture.sh [BUILD_DIR] [RUNS]   (BATCH=path: another vellumine-batch to time)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-5}
batch=${BATCH:-$build/vellumine-batch}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$build/bench-photo-24mp-q90.jpg
[ -f "$photo" ] || "$top/bench/make_photo.sh" "$photo" 90
mkdir "$work/photos"
for i in $(seq 1 8); do cp "$photo" "$work/photos/photo$i.jpg"; done
cp "$photo" "$work/texture.jpg"

# Wall seconds of one command, which must write all 8 sketches.
wall() {
  /usr/bin/time -f '%e' -o "$work/time" "$@" > /dev/null
  [ "$(ls "$work/out" | wc -l)" = 8 ] || { echo "not all sketches written" >&2; exit 1; }
  cat "$work/time"
}
check() { [ -n "${1:-}" ] || exit 1; }
xargs_wall=() batch_wall=()
for run in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out"
  xargs_wall+=("$(wall bash -c 'cd "$2/photos" && printf "%s\n" *.jpg |
      xargs -P2 -I{} "$1" --texture "$2/texture.jpg" --stretch {} "$2/out/{}"' \
      xargs "$build/vellumine-convert" "$work")")
  check "${xargs_wall[-1]}"
  rm -rf "$work/out" && mkdir "$work/out"
  batch_wall+=("$(wall "$batch" --texture "$work/texture.jpg" --stretch \
      --out "$work/out" "$work/photos")")
  check "${batch_wall[-1]}"
  echo "run $run: xargs -P2 ${xargs_wall[-1]} s, batch ${batch_wall[-1]} s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
x=$(median "${xargs_wall[@]}") b=$(median "${batch_wall[@]}")
echo "median wall: xargs -P2 $x s, batch $b s, batch/xargs $(echo "scale=3; $b / $x" | bc)"
