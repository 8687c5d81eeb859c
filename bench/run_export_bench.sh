#!/usr/bin/env bash
# Builds the export benchmark in release, makes the 800x443 source and times our export next to ImageMagick's
# on the same source, one process per case.
# Usage: [REPEAT=n] bench/run_export_bench.sh [SIZES...]   (default: 1600x886 4000x2215 9999x9999)
# With REPEAT, every case (ours and ImageMagick's) runs n times: the best wall time and the largest peak count.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
WORK=${WORK:-/tmp/corvanta-bench}
# The shared reference scripts sit beside the repository.
ANCHORS=${ANCHORS:-$ROOT/../shared/bench-anchors}
SIZES=("$@")
REPEAT=${REPEAT:-1}
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1600x886 4000x2215 9999x9999)

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=ON -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target export_bench -j2 >/dev/null
mkdir -p "$WORK"
# make_src.sh exits non-zero when the Helvetica font is missing, after writing src.ppm with ImageMagick's
# fallback font; that picture serves as well.
"$ANCHORS"/make_src.sh "$WORK" >/dev/null 2>&1 || [ -s "$WORK/src.ppm" ]

declare -A wall peak
keep() {  # key, wall, peak: the smallest wall and the largest peak seen for key
  local key=$1 w=$2 p=$3
  if [ -z "${wall[$key]:-}" ] || [ "$(echo "$w < ${wall[$key]}" | bc -l)" = 1 ]; then wall[$key]=$w; fi
  if [ -z "${peak[$key]:-}" ] || [ "$p" -gt "${peak[$key]}" ]; then peak[$key]=$p; fi
}
for size in "${SIZES[@]}"; do
  w=${size%x*} h=${size#*x}
  for ((run = 1; run <= REPEAT; ++run)); do
    uptime
    for kind in jpg bmp gif; do
      line=$("$BUILD/bench/export_bench" "$WORK/src.ppm" "$w" "$h" "$kind" "$WORK/ours.$kind")
      echo "$line"
      keep "ours-$kind-$size" "$(sed -E 's/.*wall=([0-9.]+).*/\1/' <<<"$line")" \
           "$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$line")"
    done
    while read -r line; do
      echo "$line"
      kind=$(sed -E 's/^im-([a-z]+) .*/\1/' <<<"$line")
      keep "im-$kind-$size" "$(sed -E 's/.*wall=([0-9.]+).*/\1/' <<<"$line")" \
           "$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$line")"
    done < <("$ANCHORS"/imagemagick_export.sh "$WORK/src.ppm" "$size" "$WORK/im" 2>&1 | grep wall=)
  done
done
uptime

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
