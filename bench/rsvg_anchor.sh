#!/usr/bin/env bash
# The anchor for the sharp PNG export: rsvg-convert (Debian's librsvg2-bin) rendering an SVG to a PNG of the given
# pixel size, timed with /usr/bin/time. Prints one line: "rsvg-png WxH wall=S s peak=KB KB".
# Usage: rsvg_anchor.sh IN.svg WIDTH HEIGHT OUT.png
set -euo pipefail
svg=$1 width=$2 height=$3 out=$4
/usr/bin/time -f "rsvg-png ${width}x${height} wall=%e s peak=%M KB" \
  rsvg-convert --width "$width" --height "$height" --format png --output "$out" "$svg"
