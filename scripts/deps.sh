#!/usr/bin/env bash
# Installs the Debian 12 packages Lumora needs that this machine lacks.
# Each package is checked on its own, so a machine that has them all skips
# the install (and the package-list update) entirely.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config mold
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libgraphicsmagick++1-dev graphicsmagick ghostscript libtiff-dev libpng-dev libjpeg-dev
  zlib1g-dev libdeflate-dev libboost-regex-dev libtinyxml-dev
  libcurl4-openssl-dev openssl libfontconfig-dev libsane-dev
  libfreetype-dev fonts-dejavu-core
  # tests only: Qt's SVG renderer checks exported drawings
  qt6-svg-dev
  # tests only: the tool windows' places under a real X server and window manager
  xvfb openbox xdotool x11-utils
  # tests only: scripts/check-units.sh reads the build's compile commands
  python3
  # benchmark floors only: the program does not link them
  libpotrace-dev
  libcairo2-dev libpixman-1-dev libxml2-dev libopencv-imgproc-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
