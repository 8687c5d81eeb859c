#!/usr/bin/env bash
# A long fuzzing campaign over every target (CORVANTA_FUZZ_TARGETS chooses others): each in turn for HOURS hours in
# all (default 4), at the lowest priority, keeping the grown corpora in build/fuzz-corpus (merge the interesting ones
# into tests/fuzz/corpus by hand). Failures stop the campaign; their inputs are in build/fuzz/. Runs in the foreground; for the background:
#   nohup scripts/fuzz-long.sh 8 > build/fuzz-long.log 2>&1 &
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
hours="${1:-4}"
export CORVANTA_FUZZ_SECONDS=$(( hours * 3600 ))
export CORVANTA_FUZZ_TARGETS="${CORVANTA_FUZZ_TARGETS:-all}"
export CORVANTA_FUZZ_CORPUS="${CORVANTA_FUZZ_CORPUS:-$root/build/fuzz-corpus}"
mkdir -p "$CORVANTA_FUZZ_CORPUS"
exec nice -n 19 bash "$root/tests/fuzz/run.sh"
