#!/usr/bin/env bash
# Builds the print benchmark in release and times our transparent PNG next to rsvg-convert rendering the same
# drawing from SVG at the same pixel size, one process per case, in the same run. Until the export renders the
# composition itself, our side is the PNG writer fed by a laurel-like drawing painted strip by strip (print_bench),
# and the SVG is that drawing's.
# Usage: [REPEAT=n] bench/run_print_bench.sh [SIZES...]   (default: 4000x2215 9999x9999)
# With REPEAT, every case runs n times: the best wall time and the largest peak count.
# Targets at 9999x9999: our wall time at most half of rsvg-convert's, our peak at most a quarter of its.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
WORK=${WORK:-/tmp/corvanta-print-bench}
SIZES=("$@")
REPEAT=${REPEAT:-1}
[ ${#SIZES[@]} -gt 0 ] || SIZES=(4000x2215 9999x9999)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$WORK/runtime}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=ON -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target print_bench -j2 >/dev/null
BENCH=$BUILD/bench/print_bench
mkdir -p "$WORK" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"

declare -A wall peak
keep() {  # key, line: the smallest wall and the largest peak seen for key
  local key=$1 w p
  w=$(sed -E 's/.*wall=([0-9.]+).*/\1/' <<<"$2")
  p=$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$2")
  if [ -z "${wall[$key]:-}" ] || [ "$(echo "$w < ${wall[$key]}" | bc -l)" = 1 ]; then wall[$key]=$w; fi
  if [ -z "${peak[$key]:-}" ] || [ "$p" -gt "${peak[$key]}" ]; then peak[$key]=$p; fi
}
for size in "${SIZES[@]}"; do
  w=${size%x*} h=${size#*x}
  "$BENCH" svg "$WORK/laurel-$size.svg" "$w" "$h"
  for ((run = 1; run <= REPEAT; ++run)); do
    uptime
    line=$("$BENCH" png "$WORK/ours-$size.png" "$w" "$h")
    echo "$line"
    keep "ours-$size" "$line"
    line=$("$ROOT/bench/rsvg_anchor.sh" "$WORK/laurel-$size.svg" "$w" "$h" "$WORK/rsvg-$size.png" 2>&1 | grep wall=)
    echo "$line"
    keep "rsvg-$size" "$line"
  done
  echo "files: ours $(stat -c %s "$WORK/ours-$size.png") B, rsvg-convert $(stat -c %s "$WORK/rsvg-$size.png") B"
done
uptime

echo
printf '%-10s %10s %10s %8s %12s %12s %8s\n' size ours_s rsvg_s time% ours_KB rsvg_KB mem%
for size in "${SIZES[@]}"; do
  ow=${wall[ours-$size]} rw=${wall[rsvg-$size]} op=${peak[ours-$size]} rp=${peak[rsvg-$size]}
  printf '%-10s %10s %10s %7.1f%% %12s %12s %7.1f%%\n' "$size" "$ow" "$rw" "$(echo "100*$ow/$rw" | bc -l)" \
    "$op" "$rp" "$(echo "100*$op/$rp" | bc -l)"
done
