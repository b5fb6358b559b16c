#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# On X11 the program's own DPI rule sizes the window, with Qt's scaling off, also
# when a Wayland session is announced but no compositor answers and Qt falls back
# to X11. Runs the real program on a private X server.
set -uo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
programm="$1"
source "$hier/hilfen.sh"
fehler=0
brauchen Xvfb xdotool xrdb
xvfbstarten
mkdir -m 700 "$tmp/laufzeit"
export XDG_RUNTIME_DIR="$tmp/laufzeit"  # no compositor's socket in it
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM QT_ENABLE_HIGHDPI_SCALING

geometrie() { xdotool getwindowgeometry "$fenster" 2>/dev/null | awk '/Geometry:/ { print $2 }'; }
ort() { xdotool getwindowgeometry "$fenster" 2>/dev/null | awk '/Position:/ { print $2 }'; }
passt() { [ "$(geometrie)" = "$groesse" ] && [ "$(ort)" = "423,160" ]; }

# dpi | environment | client size
for fall in "96||506x318" "144||759x477" "192||1012x636" "144|XDG_SESSION_TYPE=wayland|759x477"; do
  IFS='|' read -r dpi umgebung groesse <<<"$fall"
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  env $umgebung "$programm" >/dev/null 2>"$tmp/fehler" &
  ppid=$!
  stoppen=("$ppid")
  beschreibung="$dpi dpi${umgebung:+, $umgebung}"
  if ! fensterfinden "$ppid"; then
    fehlerausgabe "$tmp/fehler"; fehler=1
  elif warten 30 "the layout for $beschreibung" passt >/dev/null; then  # it follows the DPI once shown
    echo "PASS: $beschreibung: $(geometrie) at $(ort)"
  else
    echo "FAIL: $beschreibung: $(geometrie) at $(ort), expected $groesse at 423,160"
    fehlerausgabe "$tmp/fehler"; fehler=1
  fi
  kill "$ppid"; wait "$ppid" 2>/dev/null
  stoppen=()
done
exit "$fehler"
