#!/usr/bin/env bash
# The batch renderer against its anchors, in one run on one machine: every case is a whole process (or a shell
# loop of processes), run REPEAT times (default 3), best of the runs by processor time (user + sys); wall time and
# peak resident size are shown beside it. The machine may be shared, so compare the ratios, not the seconds.
#
#   batch JPEG   100 rows of a three-line laurel, 1600 wide, JPEG quality 100, in one corvanta-render call
#   batch PNG    the same rows as PNG (drawn afresh)
#     anchor:    100 runs of `cjpeg -quality 100` on a 1600 x 886 picture of the same laurel
#   big JPEG     the 800 x 443 picture enlarged to 9999 x 9999, quality 100
#     anchor:    `cjpeg -quality 100` on the same 9999 x 9999 pixels
#   big PNG      the 9999 x 9999 transparent gold laurel (look 4)
#     anchor:    rsvg-convert rendering our own SVG of the same laurel at that size
#   foil PDF     (FOIL=1 only, it is slow) the CMYK PDF with a foil plate at 10 mm against 150 mm
#
# Usage: [REPEAT=n] [RENDER=path/to/corvanta-render] [GCC_O2=1] [FOIL=1] bench/run_perf_floor.sh [ROWS]
# Without RENDER the shipped build is made (scripts/configure-release.sh, build/release) and measured. GCC_O2=1 also
# builds a plain GCC -O2 release (build/gcc-o2) and times our cases with it, for the shipped build's compiler choice.
# Needs cjpeg (libjpeg-turbo-progs), rsvg-convert (librsvg2-bin), /usr/bin/time and bc (scripts/install-deps.sh), and
# bmptopnm (netpbm): cjpeg reads the anchors' pixels as PPM, which it streams (a BMP it reads whole first).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${WORK:-/tmp/corvanta-perf-floor}
REPEAT=${REPEAT:-3}
ROWS=${1:-100}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$WORK/runtime}

for tool in cjpeg rsvg-convert bc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
command -v bmptopnm >/dev/null || { echo "bmptopnm is missing: apt-get install netpbm" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: run scripts/install-deps.sh" >&2; exit 1; }

if [ -z "${RENDER:-}" ]; then
  bash "$ROOT/scripts/configure-release.sh" "$ROOT/build/release"
  cmake --build "$ROOT/build/release" --target corvanta-render -j2 >/dev/null
  RENDER=$ROOT/build/release/corvanta-render
fi

if [ "${GCC_O2:-0}" = 1 ]; then
  cmake -G Ninja -S "$ROOT" -B "$ROOT/build/gcc-o2" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCORVANTA_GUI=OFF -DCORVANTA_TESTS=OFF -DCORVANTA_BENCH=OFF -DCORVANTA_TOOLS=OFF -DCORVANTA_PACKAGING=OFF \
        -DCORVANTA_HEADER_CHECKS=OFF >/dev/null
  cmake --build "$ROOT/build/gcc-o2" --target corvanta-render -j2 >/dev/null
fi

rm -rf "$WORK"
mkdir -p "$WORK/jpg" "$WORK/png" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '%s\r\n' '[General]' 'NumberOfLines=3' 'UseMasterFont=1' 'MasterFontName=DejaVu Sans' 'UseMasterColor=1' \
  'MasterColor=0' 'LaurelLeavesStyle=0' \
  '[Line0]' 'Height=150' 'Text=Official Selection' 'FontName=DejaVu Sans' 'FontSize=28' \
  '[Line1]' 'Height=140' 'Text=Film Festival' 'FontName=DejaVu Sans' 'FontSize=20' \
  '[Line2]' 'Height=151' 'Text=2024' 'FontName=DejaVu Sans' 'FontSize=16' >"$WORK/award.cva"
{
  echo 'Award,Festival,Year'
  for i in $(seq 1 "$ROWS"); do echo "\"Winner $i, Best Picture\",Festival $i,$((2000 + i))"; done
} >"$WORK/rows.csv"
GOLD=$ROOT/tests/fuzz/corpus/project/three-lines.cva
GOLD_ARGS=(--size 9999x9999 --look 4 --finish gold --quiet)

# The anchors' inputs: the same pixels as ours, as PPM for cjpeg and as our own SVG for rsvg-convert.
"$RENDER" "$WORK/award.cva" --width 1600 --quiet -o "$WORK/batch.bmp" 2>/dev/null
"$RENDER" "$WORK/award.cva" --size 9999x9999 --quiet -o "$WORK/big.bmp" 2>/dev/null
bmptopnm "$WORK/batch.bmp" >"$WORK/batch.ppm" 2>/dev/null
bmptopnm "$WORK/big.bmp" >"$WORK/big.ppm" 2>/dev/null
rm "$WORK/batch.bmp" "$WORK/big.bmp"
"$RENDER" "$GOLD" "${GOLD_ARGS[@]}" -o "$WORK/gold.svg" 2>/dev/null

cjpeg_loop() {
  for ((i = 1; i <= ROWS; ++i)); do cjpeg -quality 100 -outfile "$WORK/anchor.jpg" "$WORK/batch.ppm"; done
}
export -f cjpeg_loop
export WORK ROWS

# measure NAME COMMAND...: runs it REPEAT times and keeps the run of least processor time as cpu[NAME],
# wall[NAME], peak[NAME] (seconds, seconds, KB).
declare -A cpu wall peak
measure() {
  local name=$1 run u s e m c
  shift
  for ((run = 1; run <= REPEAT; ++run)); do
    /usr/bin/time -f '%U %S %e %M' -o "$WORK/time" "$@" >/dev/null 2>&1
    read -r u s e m <"$WORK/time"
    c=$(echo "$u + $s" | bc -l)
    if [ -z "${cpu[$name]:-}" ] || [ "$(echo "$c < ${cpu[$name]}" | bc -l)" = 1 ]; then
      cpu[$name]=$c wall[$name]=$e peak[$name]=$m
    fi
  done
}

echo "corvanta-render: $RENDER"
echo "start: $(uptime)"
measure batch-anchor bash -c cjpeg_loop
measure batch-jpg "$RENDER" "$WORK/award.cva" --rows "$WORK/rows.csv" --header --width 1600 --quiet \
  -o "$WORK/jpg/{row}.jpg"
measure batch-png "$RENDER" "$WORK/award.cva" --rows "$WORK/rows.csv" --header --width 1600 --quiet \
  -o "$WORK/png/{row}.png"
measure big-anchor cjpeg -quality 100 -outfile "$WORK/anchor-big.jpg" "$WORK/big.ppm"
measure big-jpg "$RENDER" "$WORK/award.cva" --size 9999x9999 --quiet -o "$WORK/big.jpg"
measure gold-anchor rsvg-convert --width 9999 --height 9999 --format png --output "$WORK/rsvg.png" "$WORK/gold.svg"
measure gold-png "$RENDER" "$GOLD" "${GOLD_ARGS[@]}" -o "$WORK/gold.png"
if [ "${GCC_O2:-0}" = 1 ]; then
  GCC_RENDER=$ROOT/build/gcc-o2/corvanta-render
  measure batch-jpg-gcc "$GCC_RENDER" "$WORK/award.cva" --rows "$WORK/rows.csv" --header --width 1600 --quiet \
    -o "$WORK/jpg/{row}.jpg"
  measure batch-png-gcc "$GCC_RENDER" "$WORK/award.cva" --rows "$WORK/rows.csv" --header --width 1600 --quiet \
    -o "$WORK/png/{row}.png"
  measure big-jpg-gcc "$GCC_RENDER" "$WORK/award.cva" --size 9999x9999 --quiet -o "$WORK/big.jpg"
  measure gold-png-gcc "$GCC_RENDER" "$GOLD" "${GOLD_ARGS[@]}" -o "$WORK/gold.png"
fi
if [ "${FOIL:-0}" = 1 ]; then
  cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
        -DCORVANTA_BENCH=ON -DCORVANTA_TOOLS=OFF >/dev/null
  cmake --build "$ROOT/build-bench" --target print_bench -j2 >/dev/null
  measure foil-anchor "$ROOT/build-bench/bench/print_bench" foil "$WORK/foil-150.pdf" 150 83.0625
  measure foil-pdf "$ROOT/build-bench/bench/print_bench" foil "$WORK/foil-10.pdf" 10 5.5375
fi
echo "end:   $(uptime)"

[ "$(find "$WORK/jpg" -name '*.jpg' | wc -l)" -eq "$ROWS" ] || { echo "the JPEG batch is incomplete" >&2; exit 1; }
[ "$(find "$WORK/png" -name '*.png' | wc -l)" -eq "$ROWS" ] || { echo "the PNG batch is incomplete" >&2; exit 1; }

failed=0
echo
printf '%-26s | %8s %7s %8s | %8s %7s %8s | %9s %9s | %6s | %s\n' case cpu_s wall_s peak_MB anchor_s wall_s \
  peak_MB cpu_ratio wall_ratio goal pass
row() {  # label, ours, anchor, goal (the processor-time ratio at most)
  local ours=$2 anchor=$3 ratio wratio verdict=pass
  ratio=$(echo "${cpu[$ours]} / ${cpu[$anchor]}" | bc -l)
  wratio=$(echo "${wall[$ours]} / ${wall[$anchor]}" | bc -l)
  if [ "$(echo "$ratio > $4" | bc -l)" = 1 ]; then verdict=FAIL failed=1; fi
  printf '%-26s | %8.2f %7.2f %8.0f | %8.2f %7.2f %8.0f | %8.2fx %8.2fx | %5sx | %s\n' "$1" "${cpu[$ours]}" \
    "${wall[$ours]}" "$(echo "${peak[$ours]} / 1024" | bc -l)" "${cpu[$anchor]}" "${wall[$anchor]}" \
    "$(echo "${peak[$anchor]} / 1024" | bc -l)" "$ratio" "$wratio" "$4" "$verdict"
}
row "batch $ROWS x 1600 JPEG q100" batch-jpg batch-anchor 1.0
row "batch $ROWS x 1600 PNG" batch-png batch-anchor 2.0
row "9999 x 9999 JPEG q100" big-jpg big-anchor 1.2
row "9999 x 9999 gold PNG" gold-png gold-anchor 0.20
if [ "${FOIL:-0}" = 1 ]; then row "foil PDF 10 mm vs 150 mm" foil-pdf foil-anchor 3.0; fi
echo "(best of $REPEAT by processor time; ratio = ours / anchor; the goal holds for the processor-time ratio)"
if [ "${GCC_O2:-0}" = 1 ]; then
  echo
  printf '%-26s | %13s %13s | %s\n' case shipped_cpu_s gcc_O2_cpu_s shipped/gcc
  for case in batch-jpg batch-png big-jpg gold-png; do
    printf '%-26s | %13.2f %13.2f | %.2fx\n' "$case" "${cpu[$case]}" "${cpu[$case-gcc]}" \
      "$(echo "${cpu[$case]} / ${cpu[$case-gcc]}" | bc -l)"
  done
fi
exit $failed
