#!/usr/bin/env bash
# Installs the Debian packages the build needs (run as root; non-interactive).
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  liblapack-dev libblas-dev
  libqhull-dev
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev libosmesa6-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 libpng-dev
  libopenblas0-pthread
  clang libclang-rt-dev llvm  # the fuzz targets: libFuzzer, the sanitizers' run times, llvm-symbolizer
  util-linux                  # setpriv, for the tests that need an unprivileged user
  qt6-base-dev
  poppler-utils               # pdftotext, for the tests that read back the PDF files the program writes
  xvfb openbox xdotool x11-utils imagemagick  # the windowed program on a real X server (x11-session-test.sh)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || { $SUDO apt-get update -q && $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; }
fi
