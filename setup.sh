#!/bin/sh
# Installs every Debian package that building, running and testing the
# project needs.  Safe to run more than once; uses sudo when not root.
set -eu

PACKAGES="
  build-essential cmake pkg-config
  mandoc dpkg-dev file lintian
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev
  vgabios
  libsdl2-dev libchafa-dev libglib2.0-dev
  xvfb xdotool tmux imagemagick libsixel-bin libx11-dev
  zlib1g-dev
  hyperfine gnuplot-nox
  chromium
  python3
  clang libclang-rt-14-dev llvm
"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
