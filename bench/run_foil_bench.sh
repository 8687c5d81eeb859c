#!/usr/bin/env bash
# Builds the print benchmark in release and times the CMYK PDF with a foil plate (wreath and text on black) at a
# large and a small page: the knockout and trap under the foil must not grow with the outline's crossings, so the
# small page takes at most three times the large one's wall time. One process per case, the best of REPEAT runs.
# It also times the thin-line check that the batch runs once before the export and the print dialog after a change:
# its mask has the same number of pixels at every size, so its time stays the same from the large to the small page.
# Usage: [REPEAT=n] bench/run_foil_bench.sh [LARGE_MM SMALL_MM]   (default: 150 10)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
WORK=${WORK:-/tmp/corvanta-foil-bench}
LARGE=${1:-150}
SMALL=${2:-10}
REPEAT=${REPEAT:-3}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$WORK/runtime}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=ON -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$BUILD" --target print_bench -j2 >/dev/null
BENCH=$BUILD/bench/print_bench
mkdir -p "$WORK" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"

best() {  # width in mm [kind]: the smallest wall time of REPEAT runs
  local width=$1 kind=${2:-foil} height low='' wall
  height=$(echo "$width * 443 / 800" | bc -l)
  for ((run = 1; run <= REPEAT; ++run)); do
    wall=$("$BENCH" "$kind" "$WORK/foil-$width.pdf" "$width" "$height" | sed -E 's/.*wall=([0-9.]+).*/\1/')
    if [ -z "$low" ] || [ "$(echo "$wall < $low" | bc -l)" = 1 ]; then low=$wall; fi
  done
  echo "$low"
}
uptime
large=$(best "$LARGE")
small=$(best "$SMALL")
thinLarge=$(best "$LARGE" thin)
thinSmall=$(best "$SMALL" thin)
uptime
printf 'thin-line check %s mm: %s s; %s mm: %s s\n' "$LARGE" "$thinLarge" "$SMALL" "$thinSmall"
ratio=$(echo "$small / $large" | bc -l)
printf 'foil PDF %s mm: %s s; %s mm: %s s; ratio %.2f (target at most 3)\n' "$LARGE" "$large" "$SMALL" "$small" "$ratio"
[ "$(echo "$ratio <= 3" | bc -l)" = 1 ]
