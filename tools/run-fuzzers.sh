#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, ASan, UBSan) in build-fuzz/ and runs every target for
# SECONDS with its seed corpus, its saved regressions and its dictionary. New inputs go to
# build-fuzz/corpus/TARGET, not into the tree. A target that crashes, breaks one of its checks,
# leaks, runs out of memory or times out fails the run, and its input is copied into
# fuzz/regressions/TARGET/, where the normal test build replays it (ctest -R fuzz_replay).
# Usage: tools/run-fuzzers.sh SECONDS [TARGET...]   (default: every target)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/run-fuzzers.sh SECONDS [TARGET...]}
shift
build=${VELLUMINE_FUZZ_BUILD:-$top/build-fuzz}
"$top/tools/install-deps.sh" run fuzz

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELLUMINE_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets <"$build/fuzz/targets.txt"; fi

# The longest input each target tries (-max_len).
max_len() {
  case $1 in
    bmp_decoder) echo 4096 ;;
    jpeg_readers) echo 8192 ;;
    profile_file) echo 1024 ;;
    gif_writer) echo 2048 ;;
    batch_naming) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  work=$build/corpus/$target
  artifacts=$build/artifacts/$target
  regressions=$top/fuzz/regressions/$target
  mkdir -p "$work" "$artifacts" "$regressions"
  options=(-max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=30
           -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ -f "$top/fuzz/$target.dict" ]; then options+=(-dict="$top/fuzz/$target.dict"); fi
  echo "=== fuzz $target for ${seconds}s"
  log=$build/$target.log
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$target" "${options[@]}" "$work" "$top/fuzz/corpus/$target" "$regressions" \
    >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  if [ $status -ne 0 ]; then
    tail -n 60 "$log"
    for input in "$artifacts"/*; do
      [ -f "$input" ] || continue
      cp "$input" "$regressions/"
      echo "saved $regressions/$(basename "$input")"
      rm "$input"
    done
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets failed: ${failed[*]} (inputs saved in fuzz/regressions/)"
  exit 1
fi
echo "every fuzz target ran ${seconds}s without a finding"
