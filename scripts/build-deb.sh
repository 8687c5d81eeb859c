#!/usr/bin/env bash
# Builds the Debian package corvanta_<version>_<arch>.deb: a release build of the two programs with their desktop
# files, icons and manual pages, packed by CPack with the dependencies dpkg-shlibdeps computes from the binaries.
# Usage: scripts/build-deb.sh [--unoptimised] [BUILD_DIR]   (default build/release, the build scripts/run.sh makes,
# which it reuses); prints the package's path. --unoptimised packs an unoptimised build (see configure-release.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
unoptimised=()
if [ "${1:-}" = --unoptimised ]; then
  unoptimised=(--unoptimised)
  shift
fi
build=${1:-build/release}
bash scripts/configure-release.sh "${unoptimised[@]}" "$build"
# Ninja shows a failing command's output on stdout with its progress lines: the output is kept for a failure.
if ! log=$(cmake --build "$build" -j"$(nproc)" 2>&1); then
  echo "$log" >&2
  exit 1
fi
rm -f "$build"/corvanta_*.deb
# CPack talks on stderr even when all goes well: its output is shown only when it fails.
if ! log=$(cd "$build" && cpack -G DEB 2>&1); then
  echo "$log" >&2
  exit 1
fi
cd "$build" && ls "$PWD"/corvanta_*.deb
