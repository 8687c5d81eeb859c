#!/usr/bin/env bash
# Builds the print benchmark in release and times the sharp export of a gold three-line laurel (the full wreath) at
# each size: our transparent PNG and our JPEG, and in the same run rsvg-convert rendering our own SVG of the same
# laurel to a PNG of the same pixel size. One process per case, each timed by /usr/bin/time (wall time and peak
# resident size of the whole process).
# Usage: [REPEAT=n] bench/run_print_bench.sh [SIZES...]   (default: 4000x2215 9999x9999)
# With REPEAT, every case runs n times: the best wall time and the largest peak count.
# Targets at 9999x9999 on two cores: our PNG in at most half of rsvg-convert's wall time and a quarter of its peak;
# our JPEG in at most 2 s and 150 MB.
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
timed() {  # label, command...: one line "label wall=S s peak=KB KB"
  local label=$1
  shift
  /usr/bin/time -f "$label wall=%e s peak=%M KB" "$@" 2>&1 >/dev/null | grep wall=
}
for size in "${SIZES[@]}"; do
  w=${size%x*} h=${size#*x}
  "$BENCH" svg "$WORK/laurel-$size.svg" "$w" "$h" >/dev/null
  for ((run = 1; run <= REPEAT; ++run)); do
    uptime
    for kind in png jpg; do
      line=$(timed "ours-$kind $size" "$BENCH" "$kind" "$WORK/ours-$size.$kind" "$w" "$h")
      echo "$line"
      keep "$kind-$size" "$line"
    done
    line=$("$ROOT/bench/rsvg_anchor.sh" "$WORK/laurel-$size.svg" "$w" "$h" "$WORK/rsvg-$size.png" 2>&1 | grep wall=)
    echo "$line"
    keep "rsvg-$size" "$line"
  done
  echo "files: ours $(stat -c %s "$WORK/ours-$size.png") B PNG, $(stat -c %s "$WORK/ours-$size.jpg") B JPEG;" \
       "rsvg-convert $(stat -c %s "$WORK/rsvg-$size.png") B PNG; SVG $(stat -c %s "$WORK/laurel-$size.svg") B"
done
uptime

echo
printf '%-10s | %9s %9s %7s | %10s %10s %7s | %9s %10s\n' size png_s rsvg_s time% png_KB rsvg_KB mem% jpg_s jpg_KB
for size in "${SIZES[@]}"; do
  ow=${wall[png-$size]} rw=${wall[rsvg-$size]} op=${peak[png-$size]} rp=${peak[rsvg-$size]}
  printf '%-10s | %9s %9s %6.1f%% | %10s %10s %6.1f%% | %9s %10s\n' "$size" "$ow" "$rw" \
    "$(echo "100*$ow/$rw" | bc -l)" "$op" "$rp" "$(echo "100*$op/$rp" | bc -l)" "${wall[jpg-$size]}" \
    "${peak[jpg-$size]}"
done
