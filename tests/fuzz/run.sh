#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a scratch copy of its seed corpus, so that
# nothing new lands in the repository. Crash inputs are kept in the build folder.
#   CORVANTA_FUZZ_SECONDS  total time shared by the targets (default 30)
#   CORVANTA_FUZZ_TARGETS  the targets to run (default: the parsers; "all" adds the drawing targets, which build the
#                          whole widget-free core and run slower: the writers, the colour profile, drawing a loaded
#                          project, the recovery file)
#   CORVANTA_FUZZ_CORPUS   a folder that keeps each target's grown corpus (default: a scratch copy, dropped)
#   CORVANTA_FUZZ_MAX_LEN  the longest input tried (default: each target's own, below); a short one runs many more
#                          small inputs in the same time
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${CORVANTA_FUZZ_BUILD:-$root/build/fuzz}"
seconds="${CORVANTA_FUZZ_SECONDS:-30}"
parsers=(project settings csv name_pattern command_line print_values)
drawing=(print_writers render_values recovery icc)
if [[ "${CORVANTA_FUZZ_TARGETS:-}" == all ]]; then
    targets=("${parsers[@]}" "${drawing[@]}")
else
    targets=(${CORVANTA_FUZZ_TARGETS:-${parsers[@]}})
fi
# The longest input each target takes: enough for the seeds that reach a limit (4 MB project and recovery files, a
# text line beyond what the batch tool takes from a 1 MB table row, a colour profile past its size field).
declare -A max_len=([render_values]=4300000 [recovery]=4300000 [print_writers]=1100000 [icc]=400000)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Built with Ninja and line tables only (a finding's report needs file and line); a folder configured with another
# generator is configured afresh (the crash inputs in it stay).
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
if ! { cmake -G Ninja -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" &&
       cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "fuzz targets failed to build" >&2
    exit 1
fi

# Filling every allocation with garbage, and recording the stack of each, costs more than the parsing itself; the
# checks themselves stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_malloc_fill_size=0:malloc_context_size=0:quarantine_size_mb=16"
each=$(( seconds / ${#targets[@]} ))
(( each >= 1 )) || each=1
total=0
for target in "${targets[@]}"; do
    if [[ -n "${CORVANTA_FUZZ_CORPUS:-}" ]]; then
        corpus="$CORVANTA_FUZZ_CORPUS/$target"
        mkdir -p "$corpus"
    else
        corpus="$work/corpus-$target"
        mkdir -p "$corpus"
    fi
    cp -n "$here/corpus/$target"/* "$corpus/"
    bash "$here/large-seeds.sh" "$target" "$corpus"
    log="$work/$target.log"
    length="${CORVANTA_FUZZ_MAX_LEN:-${max_len[$target]:-65536}}"
    if ! "$build/fuzz_$target" -max_total_time="$each" -max_len="$length" -timeout=20 -rss_limit_mb=4096 \
            -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzzing $target found a failure; the input is in $build/" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    echo "fuzz_$target: ${runs:-0} runs in ${each}s (${rate:-0}/s)"
    total=$(( total + ${runs:-0} ))
done
echo "fuzzing done: $total runs"
