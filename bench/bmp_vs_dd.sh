#!/usr/bin/env bash
# Times a 9999 x 9999 24-bit BMP through corvanta-render end to end beside `dd ... conv=fsync` writing the same
# number of bytes into the same folder, one after the other, REPEAT times; prints the best wall time of each and
# their ratio. Both replace a file of that size, so both pay for dropping the old one.
# Usage: REPEAT=5 bench/bmp_vs_dd.sh [SIZE]   (SIZE defaults to 9999x9999)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench-render
WORK=${WORK:-/tmp/corvanta-bmp-bench}
SIZE=${1:-9999x9999}
REPEAT=${REPEAT:-5}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=OFF -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target corvanta-render -j2 >/dev/null
RENDER=$BUILD/corvanta-render

rm -rf "$WORK"
mkdir -p "$WORK"
printf '%s\r\n' '[General]' 'NumberOfLines=3' 'UseMasterFont=1' 'MasterFontName=DejaVu Sans' 'UseMasterColor=1' \
  'MasterColor=0' 'LaurelLeavesStyle=0' \
  '[Line0]' 'Height=150' 'Text=Official Selection' 'FontName=DejaVu Sans' 'FontSize=28' \
  '[Line1]' 'Height=140' 'Text=Film Festival' 'FontName=DejaVu Sans' 'FontSize=20' \
  '[Line2]' 'Height=151' 'Text=2024' 'FontName=DejaVu Sans' 'FontSize=16' >"$WORK/award.cva"

# One run of each first, so that both replace a file of the full size from then on.
"$RENDER" "$WORK/award.cva" -o "$WORK/laurel.bmp" --size "$SIZE" --quiet
BYTES=$(stat -c %s "$WORK/laurel.bmp")
dd if=/dev/zero of="$WORK/dd.bin" bs=4M count="$BYTES" iflag=count_bytes conv=fsync status=none

seconds() { date +%s.%N; }
best_bmp=999
best_dd=999
for _ in $(seq 1 "$REPEAT"); do
  start=$(seconds)
  "$RENDER" "$WORK/award.cva" -o "$WORK/laurel.bmp" --size "$SIZE" --quiet
  t=$(echo "$(seconds) - $start" | bc)
  best_bmp=$(echo "if ($t < $best_bmp) $t else $best_bmp" | bc)
  start=$(seconds)
  dd if=/dev/zero of="$WORK/dd.bin" bs=4M count="$BYTES" iflag=count_bytes conv=fsync status=none
  t=$(echo "$(seconds) - $start" | bc)
  best_dd=$(echo "if ($t < $best_dd) $t else $best_dd" | bc)
done

printf 'size %s, %s bytes, best of %s (load %s)\n' "$SIZE" "$BYTES" "$REPEAT" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %8.3f s\n' "corvanta-render BMP 24-bit" "$best_bmp" "dd conv=fsync" "$best_dd"
printf '%-28s %8.2f x\n' "ratio" "$(echo "$best_bmp / $best_dd" | bc -l)"
rm -rf "$WORK"
