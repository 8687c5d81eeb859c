#!/usr/bin/env bash
# Installs what is missing, builds Corvanta (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/configure-release.sh build/release
# Ninja shows a failing command's output on stdout with its progress lines: the output is kept for a failure.
if ! log=$(cmake --build build/release --target corvanta corvanta-render -j"$(nproc)" 2>&1); then
  echo "$log" >&2
  exit 1
fi
exec ./build/release/corvanta "$@"
