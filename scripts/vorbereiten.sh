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
  libcli11-dev libboost-math-dev libcsv-dev libhwy-dev
)

testpakete=(
  libgtest-dev libbenchmark-dev libxtst-dev nlohmann-json3-dev
  xvfb xdotool xclip x11-xserver-utils x11-apps x11-utils python3-xlib
  weston dbus-daemon at-spi2-core python3-pyatspi
  locales dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev clang-tidy cppcheck
  build-essential debhelper equivs devscripts lintian autopkgtest reuse appstream qt6-translations-l10n
  man-db emscripten
)

# The web page (web/): emscripten, Boost.Math's headers for the statistics, and
# dpkg-source to unpack libcsv's Debian sources for the tables.
webpakete=(emscripten libboost-math-dev libhwy-dev cmake ninja-build python3 dpkg-dev)
# Its tests: GoogleTest's sources for em++, and Debian's browser with its driver.
webtestpakete=(googletest chromium chromium-driver python3-selenium fonts-liberation)

# libcsv's Debian sources, for the page's tables, into build-web/libcsv/ once: from the
# release's own source index, in a list folder of its own, so that the system's apt
# configuration stays as it is. apt checks the files against the signed index.
libcsv_geholt() {
  local ordner="$wurzel/build-web/libcsv" spiegel="${PLENVOKAT_DEBIAN_SPIEGEL:-http://deb.debian.org/debian}"
  [ -f "$ordner/libcsv/libcsv.c" ] && return 0
  rm -rf "$ordner"
  mkdir -p "$ordner/listen/partial" "$ordner/pakete"
  echo "deb-src $spiegel $(. /etc/os-release && echo "$VERSION_CODENAME") main" >"$ordner/quellen.list"
  local apt=(apt-get -qq -o Dir::Etc::SourceList="$ordner/quellen.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$ordner/listen" -o APT::Sandbox::User=root)
  "${apt[@]}" update
  (cd "$ordner/pakete" && "${apt[@]}" source --download-only libcsv)
  dpkg-source --no-check -x "$ordner"/pakete/libcsv_*.dsc "$ordner/libcsv" >/dev/null
}

# Builds the web page (and with no target named, the engine's tests as WebAssembly)
# into build-web/. Debian's emcc finds its acorn only on Debian's node path.
web_gebaut() {
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
  libcsv_geholt
  emcmake cmake -S "$wurzel/web" -B "$wurzel/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPLENVOKAT_LIBCSV="$wurzel/build-web/libcsv/libcsv" >/dev/null
  cmake --build "$wurzel/build-web" -j "$(nproc)" "$@"
}

gebaut_in() {
  local ordner="$1"
  shift
  cmake -S "$wurzel" -B "$ordner" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENVOKAT_UI=ON "$@"
  cmake --build "$ordner" -j "$(nproc)"
}
