#!/usr/bin/env bash
# Every option a command-line tool names in its --help has its entry in the tool's manual page,
# so the page cannot fall behind the program.
# usage: manual_pages.sh BUILD_DIR MANUAL_PAGE_DIR
set -euo pipefail
build=$1
pages=$2
missing=0
for program in vellumine-convert vellumine-batch; do
  page=$pages/$program.1
  options=$("$build/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || { echo "$program --help names no option"; exit 1; }
  for option in $options; do
    # troff spells a dash that must stay a dash as "\-".
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
      echo "$program: $option is missing from $page"
      missing=1
    fi
  done
done
exit $missing
