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
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins libxkbcommon-x11-0 qt6-wayland scdoc
  fonts-liberation fonts-dejavu-core qt6-translations-l10n
  libcli11-dev libboost-math-dev libfmt-dev libfast-float-dev libhwy-dev
)

testpakete=(
  libgtest-dev libbenchmark-dev libxtst-dev nlohmann-json3-dev
  xvfb xdotool xclip x11-xserver-utils x11-apps x11-utils python3-xlib
  weston dbus-daemon at-spi2-core python3-pyatspi
  locales dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev clang-tidy cppcheck
  build-essential debhelper equivs devscripts lintian autopkgtest reuse appstream qt6-translations-l10n
  man-db emscripten
  pybind11-dev python3-dev python3-numpy python3-pandas python3-pytest python3-dask python3-distributed dh-python
)

# The web page (web/): emscripten, Boost.Math's headers for the statistics, {fmt} and
# fast_float for the number texts, and Highway's for the series in lanes.
webpakete=(emscripten libboost-math-dev libfmt-dev libfast-float-dev libhwy-dev cmake ninja-build python3)
# Its tests: GoogleTest's sources for em++, and Debian's browser with its driver.
webtestpakete=(googletest chromium chromium-driver python3-selenium fonts-liberation)

# Builds the web page (and with no target named, the engine's tests as WebAssembly)
# into build-web/. Debian's emcc finds its acorn only on Debian's node path.
web_gebaut() {
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
  emcmake cmake -S "$wurzel/web" -B "$wurzel/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENVOKAT_WERROR=ON >/dev/null
  cmake --build "$wurzel/build-web" -j "$(nproc)" "$@"
}

gebaut_in() {
  local ordner="$1"
  shift
  cmake -S "$wurzel" -B "$ordner" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENVOKAT_UI=ON "$@"
  cmake --build "$ordner" -j "$(nproc)"
}
