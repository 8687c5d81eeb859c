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

# The installed program, run as root (who can write its bin/ folder), keeps its settings in the configuration
# folder and writes nothing beside itself. It opens a project (so that there is a setting to keep, the last project)
# under a virtual display and is closed with its Exit key.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip: the run as root needs root"
  exit 0
fi
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
home=$dest/home
mkdir -p "$home"
bin=$dest$prefix/bin
before=$(ls -A "$bin")
cp "$here/../data/render/award.cva" "$home/award.cva"
# A sanitized build leaves the toolkit's allocations at exit to itself. The program goes to the virtual display
# whatever platform the caller's environment names (widget tests run offscreen).
HOME=$home XDG_CONFIG_HOME= QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 120 \
  xvfb-run -a -s '-screen 0 1280x1024x24' \
  bash -c '
    "$1" "$2" & program=$!
    window=$(xdotool search --sync --onlyvisible --name "^Corvanta - " | head -n1)
    # A key sent while the window is still settling can be lost on a busy machine: it is sent again until the
    # program has gone.
    for attempt in $(seq 20); do
      xdotool windowfocus --sync "$window" key --clearmodifiers alt+x 2>/dev/null || true
      for tick in $(seq 10); do
        kill -0 "$program" 2>/dev/null || break 2
        sleep 0.5
      done
    done
    wait "$program"' run "$bin/corvanta" "$home/award.cva"
[ "$(ls -A "$bin")" = "$before" ] || { echo "FAIL: the program wrote into $bin: $(ls -A "$bin")" >&2; exit 1; }
grep -q "^LastImage=$home/award.cva" "$home/.config/Corvanta/corvanta.ini" 2>/dev/null ||
  { echo "FAIL: no settings in $home/.config/Corvanta" >&2; exit 1; }
echo "ok: run as root, the settings went to ~/.config/Corvanta/corvanta.ini"
