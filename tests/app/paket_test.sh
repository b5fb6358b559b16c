#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, unpacks it into a temporary root and starts the
# installed program on the offscreen platform.
set -euo pipefail
bau="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$bau/CPackConfig.cmake" -B "$tmp/paket" >/dev/null
paket=$(ls "$tmp"/paket/plenvokat_*.deb)
abh=$(dpkg-deb -f "$paket" Depends)
echo "Depends: $abh"
for noetig in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  case "$abh" in *"$noetig"*) ;; *) echo "FAIL: $noetig missing from Depends"; exit 1 ;; esac
done

empf=$(dpkg-deb -f "$paket" Recommends)
case "$empf" in *qt6-wayland*) ;; *) echo "FAIL: qt6-wayland missing from Recommends: $empf"; exit 1 ;; esac

dpkg -x "$paket" "$tmp/wurzel"
for datei in usr/bin/plenvokat usr/share/applications/plenvokat.desktop \
             usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/plenvokat.png; do
  [ -e "$tmp/wurzel/$datei" ] || { echo "FAIL: $datei not in the package"; exit 1; }
done
desktop-file-validate "$tmp/wurzel/usr/share/applications/plenvokat.desktop"

# It runs until stopped: still there after two seconds, nothing on standard error
# but Qt's note on a missing runtime folder.
set +e
QT_QPA_PLATFORM=offscreen timeout 2 "$tmp/wurzel/usr/bin/plenvokat" 2>"$tmp/fehler"
code=$?
set -e
grep -v 'XDG_RUNTIME_DIR' "$tmp/fehler" || true
if [ "$code" -ne 124 ]; then
  echo "FAIL: the installed program ended with $code"; exit 1
fi
if grep -v 'XDG_RUNTIME_DIR' "$tmp/fehler" | grep -q .; then
  echo "FAIL: the installed program wrote errors"; exit 1
fi
echo "PASS: package installs and starts"
