#!/usr/bin/env bash
# Installs what is missing, builds Corvanta with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The sources keep the project's .clang-format (checked where the tree is a git checkout).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi
build=build/test
# clang compiles the sanitized build in about half the time GCC takes, and lld links it in a third; Ninja spends a
# fraction of what Make's own processes take on the many small steps (moc, precompiled headers, header checks). A
# folder configured otherwise is made afresh.
if [ -f "$build/CMakeCache.txt" ] && ! { grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt" &&
                                         grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; }; then
  rm -rf "$build"
fi
# The sanitizers' reports need file and line only: line tables instead of full debug information take a sixth off
# the compile and link times.
cmake -G Ninja -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_BUILD_TYPE=Debug -DCORVANTA_SANITIZE=ON -DCORVANTA_TESTS=ON \
      -DCORVANTA_FUZZ=ON -DCORVANTA_BENCH=OFF -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The bounded fuzz run of the file readers is one of CTest's tests (CORVANTA_FUZZ).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
