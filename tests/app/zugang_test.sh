#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs zugang_pruefung.py on a private X server at 96 DPI, in a session bus of
# its own that starts the accessibility bus on demand.
set -uo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
programm="$1"
source "$hier/hilfen.sh"
brauchen Xvfb xdotool xrdb dbus-run-session /usr/bin/python3
xvfbstarten
echo "Xft.dpi: 96" | xrdb -nocpp -merge

mkdir -m 700 "$tmp/laufzeit"
export XDG_RUNTIME_DIR="$tmp/laufzeit"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON DBUS_SESSION_BUS_ADDRESS
# Debian's python3-pyatspi is for the system's interpreter, not one earlier in PATH.
dbus-run-session -- /usr/bin/python3 "$hier/zugang_pruefung.py" "$programm" 2> >(grep -v -e 'Failed to set fd limit' -e 'ctivat' -e 'SpiRegistry daemon' >&2)
