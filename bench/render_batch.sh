#!/usr/bin/env bash
# Builds corvanta-render in release, makes a three-line project and a table of ROWS rows, and times the batch at
# 1600 x 886 JPEG in one process (the project opened once, the default number of jobs). A one-row run measures the
# fixed cost of starting up, and single pictures at 800 x 443 (no table) the whole run of one program, best of five.
# Usage: bench/render_batch.sh [ROWS]   (default 100)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench-render
WORK=${WORK:-/tmp/corvanta-render-bench}
ROWS=${1:-100}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=OFF -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target corvanta-render -j2 >/dev/null
RENDER=$BUILD/corvanta-render

rm -rf "$WORK"
mkdir -p "$WORK/out"
printf '%s\r\n' '[General]' 'NumberOfLines=3' 'UseMasterFont=1' 'MasterFontName=DejaVu Sans' 'UseMasterColor=1' \
  'MasterColor=0' 'LaurelLeavesStyle=0' \
  '[Line0]' 'Height=150' 'Text=Official Selection' 'FontName=DejaVu Sans' 'FontSize=28' \
  '[Line1]' 'Height=140' 'Text=Film Festival' 'FontName=DejaVu Sans' 'FontSize=20' \
  '[Line2]' 'Height=151' 'Text=2024' 'FontName=DejaVu Sans' 'FontSize=16' >"$WORK/award.cva"
{
  echo 'Award,Festival,Year'
  for i in $(seq 1 "$ROWS"); do echo "\"Winner $i, Best Picture\",Festival $i,$((2000 + i))"; done
} >"$WORK/rows.csv"
head -n 2 "$WORK/rows.csv" >"$WORK/one.csv"

seconds() { date +%s.%N; }
run() {
  "$RENDER" "$WORK/award.cva" --rows "$1" --header --width 1600 --quiet -o "$WORK/out/{row}-{1}.jpg"
}

start=$(seconds); run "$WORK/one.csv"; one=$(echo "$(seconds) - $start" | bc -l)
start=$(seconds); run "$WORK/rows.csv"; all=$(echo "$(seconds) - $start" | bc -l)
written=$(find "$WORK/out" -name '*.jpg' | wc -l)
[ "$written" -eq "$ROWS" ] || { echo "expected $ROWS pictures, found $written" >&2; exit 1; }

single=
for i in 1 2 3 4 5; do
  start=$(seconds); "$RENDER" "$WORK/award.cva" --quiet -o "$WORK/single.jpg"; t=$(echo "$(seconds) - $start" | bc -l)
  if [ -z "$single" ] || [ "$(echo "$t < $single" | bc -l)" = 1 ]; then single=$t; fi
done

uptime
printf 'one picture end to end (800 x 443 JPEG): %.1f ms\n' "$(echo "$single * 1000" | bc -l)"
printf 'one row (start-up included): %.3f s\n' "$one"
printf '%d rows: %.3f s in all, %.1f ms per laurel; %.1f ms per laurel after start-up\n' "$ROWS" "$all" \
  "$(echo "$all * 1000 / $ROWS" | bc -l)" "$(echo "($all - $one) * 1000 / ($ROWS - 1)" | bc -l)"
