#!/usr/bin/env bash
# Makes the seed corpus of every fuzz target in fuzz/corpus/: the bitmaps from the tests' bitmap
# builder, JPEG files of each kind cjpeg writes from one small picture, a few settings files, a few
# small animations and a few batch names with files taken.
# Usage: fuzz/make-seeds.sh [BUILD_DIR]   (a configured normal build; default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}

bmp=$here/corpus/bmp_decoder
jpeg=$here/corpus/jpeg_readers
ini=$here/corpus/profile_file
gif=$here/corpus/gif_writer
naming=$here/corpus/batch_naming
rm -rf "$bmp" "$jpeg" "$ini" "$gif" "$naming"
mkdir -p "$bmp" "$jpeg" "$ini" "$gif" "$naming"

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

# Animations: width, height, frame count, 16 colours (blue, green, red), then each frame's width,
# height and one byte a pixel (below 128 white, else colour byte % 16).
python3 - "$gif" <<'PY'
import os, sys
folder = sys.argv[1]
# Channel values on both sides of each web level's edge, and white's neighbours.
edges = [0, 47, 48, 98, 99, 149, 150, 200, 201, 251, 252, 255, 254, 25, 26, 128]
colours = bytes(v for i in range(16) for v in (edges[i], edges[(i + 5) % 16], edges[(i + 11) % 16]))
def animation(name, width, height, frames):
    data = bytes((width, height, len(frames))) + colours
    for fw, fh, pixels in frames:
        data += bytes((fw, fh)) + bytes(pixels)
    open(os.path.join(folder, name), "wb").write(data)
def pattern(fw, fh, seed):
    return [(128 + (x * 7 + y * 3 + seed) % 16) if (x + y + seed) % 3 else 0
            for y in range(fh) for x in range(fw)]
animation("one-frame-same-size", 6, 5, [(6, 5, pattern(6, 5, 0))])
animation("scaled-frames", 11, 7, [(4, 3, pattern(4, 3, 1)), (17, 9, pattern(17, 9, 2)),
                                   (1, 1, [130]), (0, 4, [])])
animation("white-frames-keep-earlier", 5, 5, [(5, 5, pattern(5, 5, 3)), (3, 3, [0] * 9)])
animation("coloured-corner", 3, 4, [(3, 4, [140] * 12)])
# A width of 9 is written on two threads.
animation("two-threads", 9, 7, [(9, 7, pattern(9, 7, 4)), (3, 3, [0] * 9),
                                (17, 9, pattern(17, 9, 2)), (0, 4, [])])
animation("no-frame", 8, 8, [])
animation("zero-height", 8, 0, [(2, 2, [129, 0, 0, 131])])
PY

# Batch names: out folder, source folder, name, then index, ending (bit 0: jpg; bits 2-4: capital
# letters) and how many of the first names asked are taken, then the existing file names.
printf '/out\n/photos\nbeach\n\x03\x01\x00' >"$naming/plain-free"
printf '/out\n/photos\nbeach\n\x03\x01\x00beach.jpg' >"$naming/plain-taken"
printf '/out\n/photos\nbeach\n\x03\x01\x00beach.jpg\nbeach3.jpg\nbeach3-1.jpg' >"$naming/counted"
printf '/out.d/x\n/a.b\nnoext\n\x0c\x1c\x05' >"$naming/dots-in-folders"
printf '/sketches.jpg\n/p\nimage\n\x07\x00\x00image.bmp\nimage7.bmp' >"$naming/extension-in-folder"
printf '\n\nx\n\xff\x01\x28' >"$naming/empty-folders-many-taken"

du -sh "$bmp" "$jpeg" "$ini" "$gif" "$naming"
