#!/usr/bin/env bash
# Installs the Debian packages Corvanta needs to build, run and test. Quiet and quick when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev
  libjpeg-dev libgif-dev libpng-dev libdeflate-dev
  liblcms2-dev icc-profiles-free libicu-dev libgs-common qpdf ghostscript libjpeg-turbo-progs
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libvpx-dev ffmpeg
  libgtest-dev libbenchmark-dev
  librsvg2-bin poppler-utils time bc
  clang lld libclang-rt-14-dev clang-format git
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fontconfig
  xvfb xauth xdotool
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl man-db dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
