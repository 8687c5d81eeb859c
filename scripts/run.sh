#!/usr/bin/env bash
# Installs what is missing, builds Corvanta (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/configure-release.sh build/release
cmake --build build/release --target corvanta corvanta-render -j"$(nproc)" -- --no-print-directory >/dev/null
exec ./build/release/corvanta "$@"
