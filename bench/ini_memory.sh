#!/usr/bin/env bash
# Memory and time of reading the worst project files within the 4 MB limit: repeated empty, short and "Line0"
# sections, CR-only blank and comment lines, and crafted ones (distinct keys, distinct sections, Windows-1252 keys,
# lines of "=" alone). Each is rendered by a release corvanta-render: its peak memory above a plain project's, its
# time, and a run under an address-space limit of ten times its size above what the plain project needs, which
# must end cleanly (exit 0 here, as every file is a valid project; "Out of memory." and exit 1 would do too, an
# abort or a hang would not). Usage: bench/ini_memory.sh [BUILD]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
if [[ ! -x "$build/corvanta-render" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANTA_TESTS=OFF >/dev/null
    cmake --build "$build" --target corvanta-render -j"$(nproc)" >/dev/null
fi
render="$build/corvanta-render"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/tests/data/render/award.cva" "$work/plain.cva"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
limit = 4 * 1024 * 1024
head = open(work + '/plain.cva', 'rb').read()
def fill(name, start, unit=None, make=None):
    out = bytearray(start)
    i = 0
    while True:
        piece = unit if unit is not None else make(i)
        if len(out) + len(piece) > limit:
            break
        out += piece
        i += 1
    open('%s/%s.cva' % (work, name), 'wb').write(out)
fill('empty-sections', head, b'[]\r=\r')
fill('short-sections', head, b'[a]\nk=v\n')
fill('line0-sections', head, b'[Line0]\r\nText=x\r\n')
fill('cr-blank-lines', head, b'\r')
fill('cr-comments', head, b';\r')
fill('equals-only', head + b'[Extra]\r', b'=\r')
fill('distinct-keys', head + b'[Extra]\r', make=lambda i: b'%x=\r' % i)
fill('distinct-sections', head, make=lambda i: b'[%x]\r' % i)
fill('distinct-sections-keys', head, make=lambda i: b'[%x]\rk=\r' % i)
fill('windows-1252-keys', head + b'[Extra]\r', make=lambda i: b'\xe9%x=\r' % i)
PY

peak() { /usr/bin/time -f "%M %e" "$render" "$1" -o "$work/out.jpg" 2>&1 >/dev/null | tail -n 1; }
# The smallest address space in which the plain project renders, found to 2 MB.
fits() { timeout 20 prlimit --as=$(( $1 * 1024 * 1024 )) "$render" "$work/plain.cva" -o "$work/out.jpg" >/dev/null 2>&1; }
low=16; high=1024
while (( high - low > 2 )); do mid=$(( (low + high) / 2 )); if fits "$mid"; then high=$mid; else low=$mid; fi; done
read -r idleKb _ < <(peak "$work/plain.cva")
echo "plain project: ${idleKb} KB peak, renders in ${high} MB of address space"
printf '%-24s %9s %12s %8s %s\n' file bytes "above plain" seconds "under 10x limit"
for file in "$work"/*.cva; do
    name="$(basename "$file" .cva)"
    [[ "$name" == plain ]] && continue
    size=$(stat -c %s "$file")
    read -r kb seconds < <(peak "$file")
    above=$(( (kb - idleKb) * 1024 ))
    set +e
    timeout 20 prlimit --as=$(( high * 1024 * 1024 + 10 * size )) "$render" "$file" -o "$work/out.jpg" \
        >"$work/limited.log" 2>&1
    status=$?
    set -e
    printf '%-24s %9d %9.1f x %8s exit %d %s\n' "$name" "$size" "$(echo "$above / $size" | bc -l)" "$seconds" \
        "$status" "$(grep -m1 -i 'error' "$work/limited.log" || true)"
done
