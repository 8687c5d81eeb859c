#!/usr/bin/env bash
# `cmake --install` of a build into a temporary DESTDIR, under a prefix of its own, then the installed tree's checks.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
prefix=/opt/corvanta-check
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null
# Everything went under DESTDIR and the prefix.
stray=$(cd "$dest" && find . -mindepth 1 -not -path './opt' -not -path "./opt/corvanta-check" \
        -not -path "./opt/corvanta-check/*")
[ -z "$stray" ] || { echo "FAIL: installed outside the prefix: $stray" >&2; exit 1; }
bash "$here/check_tree.sh" "$dest" "$prefix" "$version"
