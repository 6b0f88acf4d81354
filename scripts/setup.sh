#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need.
# Safe to call again: apt-get is only run when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-serialport-dev qt6-5compat-dev qt6-svg-dev
  qt6-translations-l10n libqcustomplot-dev libgl-dev
  libbenchmark-dev clang libclang-rt-14-dev
  socat rtklib xvfb xauth imagemagick poppler-utils librsvg2-bin libxml2-utils
  fonts-courier-prime fonts-paratype fonts-clear-sans fonts-dejavu-core
  fonts-noto-cjk xfonts-base fonts-terminus-otb fonts-unifont fonts-urw-base35
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm fetches the one font Debian does not package; a machine may already have
# its own Node.js, whose npm conflicts with Debian's package.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
