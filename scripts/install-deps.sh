#!/usr/bin/env bash
# Installs the Debian packages that the native build, its tests and the game need, when any is missing
# (the browser build's Emscripten and Chromium come from scripts/web-deps.sh). Extra package names on
# the command line are installed with them (scripts that need more name theirs).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core vorbis-tools
  libgles-dev libegl-dev zlib1g-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
