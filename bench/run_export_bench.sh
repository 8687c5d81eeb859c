#!/usr/bin/env bash
# Builds the export benchmark in release, makes the 800x443 source and times our export next to ImageMagick's
# on the same source, one process per case.
# Usage: bench/run_export_bench.sh [SIZES...]   (default: 1600x886 4000x2215 9999x9999)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
WORK=${WORK:-/tmp/corvanta-bench}
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1600x886 4000x2215 9999x9999)

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=ON -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target export_bench -j2 >/dev/null
mkdir -p "$WORK"
# make_src.sh exits non-zero when the Helvetica font is missing, after writing src.ppm with ImageMagick's
# fallback font; that picture serves as well.
/work/shared/bench-anchors/make_src.sh "$WORK" >/dev/null 2>&1 || [ -s "$WORK/src.ppm" ]

declare -A wall peak
for size in "${SIZES[@]}"; do
  w=${size%x*} h=${size#*x}
  for kind in jpg bmp gif; do
    line=$("$BUILD/bench/export_bench" "$WORK/src.ppm" "$w" "$h" "$kind" "$WORK/ours.$kind")
    echo "$line"
    wall[ours-$kind-$size]=$(sed -E 's/.*wall=([0-9.]+).*/\1/' <<<"$line")
    peak[ours-$kind-$size]=$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$line")
  done
  while read -r line; do
    echo "$line"
    kind=$(sed -E 's/^im-([a-z]+) .*/\1/' <<<"$line")
    wall[im-$kind-$size]=$(sed -E 's/.*wall=([0-9.]+).*/\1/' <<<"$line")
    peak[im-$kind-$size]=$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$line")
  done < <(/work/shared/bench-anchors/imagemagick_export.sh "$WORK/src.ppm" "$size" "$WORK/im" 2>&1 | grep wall=)
done

echo
printf '%-10s %-5s %10s %10s %8s %12s %12s %8s\n' size fmt ours_s im_s time% ours_KB im_KB mem%
for size in "${SIZES[@]}"; do
  for kind in jpg bmp gif; do
    ow=${wall[ours-$kind-$size]} iw=${wall[im-$kind-$size]}
    op=${peak[ours-$kind-$size]} ip=${peak[im-$kind-$size]}
    printf '%-10s %-5s %10s %10s %7.1f%% %12s %12s %7.1f%%\n' "$size" "$kind" "$ow" "$iw" \
      "$(echo "100*$ow/$iw" | bc -l)" "$op" "$ip" "$(echo "100*$op/$ip" | bc -l)"
  done
done
