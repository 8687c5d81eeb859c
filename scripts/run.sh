#!/usr/bin/env bash
# Installs what is missing, builds Corvanta (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The same configuration as scripts/build-deb.sh, which packs this build.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVANTA_SANITIZE=OFF -DCORVANTA_TESTS=OFF \
      -DCORVANTA_BENCH=OFF -DCORVANTA_TOOLS=OFF -DCORVANTA_PACKAGING=ON -DCORVANTA_HEADER_CHECKS=OFF >/dev/null
cmake --build build/release --target corvanta corvanta-render -j"$(nproc)" -- --no-print-directory >/dev/null
exec ./build/release/corvanta "$@"
