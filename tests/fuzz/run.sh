#!/usr/bin/env bash
# Builds the model fuzz target with clang and runs it for a bounded time on a scratch copy of the seed corpus, so
# that nothing new lands in the repository. Crash inputs are kept in the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${CORVANTA_FUZZ_BUILD:-$root/build/fuzz}"
seconds="${CORVANTA_FUZZ_SECONDS:-30}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! { cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j2 -- --no-print-directory; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "fuzz target failed to build" >&2
    exit 1
fi

cp -r "$here/corpus" "$work/corpus"
# Filling every allocation with garbage costs more than the parsing itself; the other checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_malloc_fill_size=0"
echo "Fuzzing the INI and project file readers for ${seconds}s"
if ! "$build/fuzz_model" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$build/" "$work/corpus" >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log"
    echo "fuzzing found a failure; the input is in $build/" >&2
    exit 1
fi
grep -E "^(Done|#[0-9]+ +DONE)" "$work/fuzz.log" | tail -n 1 || true
