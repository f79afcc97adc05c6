#!/usr/bin/env bash
# Checks that every tracked C++ source is formatted as .clang-format says (clang-format 14, which
# tools/install-deps.sh installs). Prints the places that differ and fails when there are any;
# `clang-format -i FILE...` puts them right.
# Usage: tools/check-format.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')
if [ "${#sources[@]}" -eq 0 ]; then
  echo "check-format: no C++ sources found" >&2
  exit 1
fi
"$format" --dry-run -Werror "${sources[@]}"
echo "check-format: ${#sources[@]} files formatted"
