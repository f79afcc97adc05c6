#!/usr/bin/env bash
# Makes the seed corpus of every fuzz target in fuzz/corpus/: the bitmaps from the tests' bitmap
# builder, JPEG files of each kind cjpeg writes from one small picture, and a few settings files.
# Usage: fuzz/make-seeds.sh [BUILD_DIR]   (a configured normal build; default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}

bmp=$here/corpus/bmp_decoder
jpeg=$here/corpus/jpeg_readers
ini=$here/corpus/profile_file
rm -rf "$bmp" "$jpeg" "$ini"
mkdir -p "$bmp" "$jpeg" "$ini"

cmake --build "$build" --target fuzz_make_seed_bitmaps
"$build/fuzz/fuzz_make_seed_bitmaps" "$bmp"

# JPEG: a 19 x 13 picture of gradients (partial blocks both ways) in each coding cjpeg offers.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/picture.ppm" <<'PY'
import sys
w, h = 19, 13
pixels = bytearray()
for y in range(h):
    for x in range(w):
        pixels += bytes(((x * 13) % 256, (y * 19) % 256, ((x ^ y) * 29) % 256))
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + pixels)
PY
encode() {  # NAME cjpeg-options...
  local name=$1
  shift
  cjpeg "$@" -outfile "$jpeg/$name.jpg" "$tmp/picture.ppm"
}
encode baseline -quality 75
encode grey -grayscale
encode progressive -progressive
encode restart -restart 1B
encode arithmetic -arithmetic
encode full-chroma -sample 1x1
encode optimized -optimize -quality 5
encode smooth -smooth 50 -dct float
# A file cut inside its scan, and one whose scan data is overwritten after the header.
head -c 300 "$jpeg/baseline.jpg" >"$jpeg/cut-in-scan.jpg"
python3 - "$jpeg/baseline.jpg" "$jpeg/corrupt-scan.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
start = data.index(b"\xff\xda") + 14
for i in range(start, min(start + 40, len(data) - 2)):
    data[i] = (data[i] * 7 + 3) % 255
open(sys.argv[2], "wb").write(data)
PY

# Settings: the section, key and probe lines, four bytes of value, then the file.
printf 'Settings\nStyle\nOther\n\x03\x00\x00\x00[Settings]\nStyle=1\nOther=0x2F\n' >"$ini/replace.ini"
printf 'Settings\nStyle\nOther\n\xff\xff\xff\xff; comment\r\n[Settings]\r\nOther = -4\r\n\r\n[Next]\r\nStyle=2' \
  >"$ini/insert-crlf.ini"
printf 'New\nKey\nStyle\n\x00\x01\x00\x00[Settings]\nStyle=+7\nno equals sign\n[broken\n' >"$ini/append.ini"
printf 'settings\nSTYLE\nstyle\n\x10\x00\x00\x80  [ SETTINGS ]  \n  style  =  12  \n[settings]\nstyle=9\n' \
  >"$ini/case-and-blanks.ini"
printf '\n\n\n' >"$ini/empty-names.ini"

du -sh "$bmp" "$jpeg" "$ini"
