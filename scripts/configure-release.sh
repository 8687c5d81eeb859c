#!/usr/bin/env bash
# Configures the release build that scripts/run.sh starts and scripts/build-deb.sh packs: clang with lld and the
# precompiled Qt headers, which build it in about 40 % of the processor time GCC takes, with the same output bytes,
# and Ninja. A folder configured with another compiler or generator is made afresh.
#   scripts/configure-release.sh [--unoptimised] [BUILD_DIR]   (default build/release)
# --unoptimised configures the same programs without optimisation, for checks of what is installed and packed (the
# package test), which the optimisation does not change: it compiles in about 60 % of the time.
set -euo pipefail
cd "$(dirname "$0")/.."
optimise=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = --unoptimised ]; then
  optimise=(-DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS=-DNDEBUG -DCMAKE_CXX_FLAGS=-DNDEBUG)
  shift
fi
build=${1:-build/release}
if [ -f "$build/CMakeCache.txt" ] && ! { grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt" &&
                                         grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; }; then
  rm -rf "$build"
fi
cmake -G Ninja -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
      "${optimise[@]}" -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF -DCORVANTA_BENCH=OFF \
      -DCORVANTA_TOOLS=OFF -DCORVANTA_PACKAGING=ON -DCORVANTA_HEADER_CHECKS=OFF >/dev/null
