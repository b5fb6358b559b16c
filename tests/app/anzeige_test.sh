#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The program and its display: with none it says in one line which it could not
# open and ends with 1; on X11 its window class is the desktop entry's
# StartupWMClass, by which docks link the window to its launcher.
set -uo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
programm="$1"
desktopdatei="$2"
source "$hier/hilfen.sh"
fehler=0
brauchen Xvfb xdotool xprop
mkdir -m 700 "$tmp/laufzeit"  # no compositor's socket in it
export XDG_RUNTIME_DIR="$tmp/laufzeit"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
keine=":32123"  # no server there

# environment | the one line on standard error
for fall in \
  "-u DISPLAY|plenvokat: no display: cannot open X11 display (DISPLAY is not set)" \
  "DISPLAY=$keine|plenvokat: no display: cannot open X11 display \"$keine\"" \
  "DISPLAY=$keine XDG_SESSION_TYPE=wayland|plenvokat: no display: cannot open Wayland display \"wayland-0\" nor X11 display \"$keine\"" \
  "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=keiner|plenvokat: no display: cannot open Wayland display \"keiner\""; do
  IFS='|' read -r umgebung erwartet <<<"$fall"
  # shellcheck disable=SC2086
  timeout 60 env $umgebung "$programm" >/dev/null 2>"$tmp/fehler"
  code=$?
  if [ "$code" -eq 1 ] && [ "$(cat "$tmp/fehler")" = "$erwartet" ]; then
    echo "PASS: $umgebung: exit 1, $erwartet"
  else
    echo "FAIL: $umgebung: exit $code, expected 1 and the line: $erwartet"
    fehlerausgabe "$tmp/fehler"; fehler=1
  fi
done

klasse=$(sed -n 's/^StartupWMClass=//p' "$desktopdatei")
if [ -z "$klasse" ]; then
  echo "FAIL: $desktopdatei has no StartupWMClass"; exit 1
fi
xvfbstarten
"$programm" >/dev/null 2>"$tmp/fehler" &
ppid=$!
stoppen=("$ppid")
if ! fensterfinden "$ppid"; then
  fehlerausgabe "$tmp/fehler"; exit 1
fi
# WM_CLASS = "instance", "class"; the entry names the class.
gefunden=$(xprop -id "$fenster" -notype WM_CLASS | sed -n 's/^WM_CLASS = "[^"]*", "\([^"]*\)"$/\1/p')
if [ "$gefunden" = "$klasse" ]; then
  echo "PASS: WM_CLASS's class is StartupWMClass, $klasse"
else
  echo "FAIL: WM_CLASS: $(xprop -id "$fenster" -notype WM_CLASS); the desktop entry's StartupWMClass is $klasse"
  fehlerausgabe "$tmp/fehler"; fehler=1
fi
exit "$fehler"
