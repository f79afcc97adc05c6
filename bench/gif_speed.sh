#!/usr/bin/env bash
# Time of writing 10 sketch frames of 24 megapixels as an animated GIF with the web palette and
# no dithering: our writer (one thread per core, and single-threaded) against ImageMagick, from
# the same PPM files, run one after the other; the two files of ours must be identical.
# usage: bench/gif_speed.sh BUILD_DIR [RUNS]     (needs ImageMagick's convert)
set -euo pipefail
build=${1:?usage: gif_speed.sh BUILD_DIR [RUNS]}
runs=${2:-3}
convert=${CONVERT:-/usr/bin/convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Debian's ImageMagick policy allows 256 MiB of memory and 1 GiB of disk cache: ten 24-megapixel
# frames exceed it, and convert then gives up on frames ("cache resources exhausted") and ends
# early. A policy of our own lets it write the whole GIF, so that the two times compare.
cat >"$tmp/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH=$tmp
"$build/bench/make_gif_frames" "$tmp" 10
frames=("$tmp"/frame*.ppm)
size=$(head -c 20 "${frames[0]}" | sed -n 2p)
width=${size% *} height=${size#* }
# Wall seconds of a command (ImageMagick may end with a warning status; the time still counts).
seconds() { { /usr/bin/time -f %e "$@" 2>&1 >/dev/null || true; } | tail -1; }
for run in $(seq "$runs"); do
  ours=$(seconds "$build/tests/formats/write_gif_frames" "$tmp/ours.gif" "$width" "$height" "${frames[@]}")
  single=$(seconds "$build/tests/formats/write_gif_frames" --threads 1 "$tmp/single.gif" "$width" "$height" "${frames[@]}")
  magick=$(seconds "$convert" -delay 30 "${frames[@]}" -dither None -remap netscape: -loop 0 "$tmp/magick.gif")
  echo "run $run: ours ${ours} s, single-threaded ${single} s, ImageMagick ${magick} s"
done
cmp "$tmp/ours.gif" "$tmp/single.gif" && echo "ours and single-threaded: the same file"
ls -l "$tmp"/ours.gif "$tmp"/magick.gif | awk '{print $5, $9}'
