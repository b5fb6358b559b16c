# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by scripts/run and scripts/test: installs what is missing, then configures build/.
# shellcheck shell=bash

wurzel="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
als_root=()
if [ "$(id -u)" -ne 0 ]; then
  als_root=(sudo)
fi

pakete_installieren() {
  local fehlend=()
  local paket
  for paket in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q 'install ok installed'; then
      fehlend+=("$paket")
    fi
  done
  if [ ${#fehlend[@]} -gt 0 ]; then
    echo "Installing: ${fehlend[*]}"
    "${als_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${als_root[@]}" apt-get install -y -qq --no-install-recommends "${fehlend[@]}"
  fi
}

laufpakete=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins libxkbcommon-x11-0
  fonts-liberation fonts-dejavu-core
  libcli11-dev libboost-math-dev scdoc
)

testpakete=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-xserver-utils x11-apps
  locales dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev clang-tidy cppcheck
  man-db
)

gebaut_in() {
  local ordner="$1"
  shift
  cmake -S "$wurzel" -B "$ordner" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENVOKAT_UI=ON "$@"
  cmake --build "$ordner" -j "$(nproc)"
}
