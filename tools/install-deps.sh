#!/usr/bin/env bash
# Installs the Debian packages of the given groups that are missing. Idempotent.
# usage: tools/install-deps.sh [GROUP...]   (default: run)
#   run      building and running the programs (./run.sh)
#   test     the tests, the benchmarks and their tools (./test.sh; the ThreadSanitizer build
#            needs nothing more: g++ brings its runtime)
#   fuzz     the fuzzers (tools/run-fuzzers.sh): clang and its libFuzzer and sanitizer runtimes
#   package  the Debian package and its checks (tools/package.sh)
set -euo pipefail

packages_of() {
  case $1 in
    run)
      echo g++ cmake ninja-build pkg-config libjpeg62-turbo-dev libgif-dev libzstd-dev \
        qt6-base-dev libgl-dev fonts-dejavu-core xdg-utils ;;
    test)
      echo libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pil libjpeg-turbo-progs \
        desktop-file-utils appstream ;;
    fuzz) echo clang libclang-rt-14-dev ;;
    package) echo dpkg-dev file lintian man-db ;;
    *) echo "install-deps.sh: unknown group \"$1\" (run, test, fuzz or package)" >&2; return 1 ;;
  esac
}

groups=("$@")
[ ${#groups[@]} -ne 0 ] || groups=(run)
missing=()
for group in "${groups[@]}"; do
  list=$(packages_of "$group")
  for p in $list; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
