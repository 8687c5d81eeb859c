#!/usr/bin/env bash
# Installs what is missing, builds Corvanta (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVANTA_TESTS=OFF -DCORVANTA_BENCH=OFF \
      -DCORVANTA_TOOLS=OFF >/dev/null
cmake --build build/release --target corvanta corvanta-render -j"$(nproc)" -- --no-print-directory >/dev/null
exec ./build/release/corvanta "$@"
