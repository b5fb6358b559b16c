#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a headless weston at output scales 1 and 2, started as in a
# Wayland session (WAYLAND_DISPLAY and DISPLAY both set, no QT_QPA_PLATFORM). What the
# program sends weston is read from weston's protocol log: the buffer scale, the
# window's size, its client area and its buffer. A screenshot of each scale goes to
# the folder given second, wayland-1.png and wayland-2.png, after counts entered and
# the button pressed through AT-SPI (the headless compositor has no keyboard).
set -uo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
programm="$1"
ausgabe="$2"
titel="Unterschiedswahrscheinlichkeit zweier unabhängiger Counts"
fehler=0
pids=()
laufzeit=""
source "$hier/hilfen.sh"
bus="$tmp"
buspid=""
brauchen weston weston-debug weston-screenshooter dbus-daemon /usr/bin/python3

aufraeumen() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pids=()
  [ -n "$laufzeit" ] && rm -rf "$laufzeit"
  laufzeit=""
}
trap 'aufraeumen; [ -n "$buspid" ] && kill "$buspid" && wait "$buspid"; testende' EXIT

pruefen() {  # case, actual, expected
  if [ "$2" = "$3" ]; then
    echo "PASS: $1"
  else
    echo "FAIL: $1: $2, expected $3"; fehler=1
    fehlerausgabe "$laufzeit/programm.log"
    return 1
  fi
}

# From the protocol log, for the client that titled its window: buffer scale,
# window geometry, opaque region and buffer size of the window's surface, as last set.
auswerten() {
  awk -v titel="$titel" '
    / rq / { client = $4 }
    / rq .*set_title\("/ && index($0, "set_title(\"" titel "\")") { unser = client }
    { zeilen[++n] = $0; clients[n] = client }
    END {
      scale = 1
      for (i = 1; i <= n; i++) {
        if (clients[i] != unser || zeilen[i] !~ / rq /) continue
        z = zeilen[i]
        if (match(z, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/)) {
          s = substr(z, RSTART, RLENGTH); sub(/.*, /, "", s); sub(/\)/, "", s)
          if (flaeche == "") flaeche = s
        }
        if (match(z, /wl_region@[0-9]+\.add\(.*\)/)) {
          s = substr(z, RSTART, RLENGTH); r = s; sub(/\.add.*/, "", r); sub(/.*\.add\(/, "", s); sub(/\)/, "", s)
          region[r] = s
        }
        if (match(z, /create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]+, [0-9]+/)) {
          s = substr(z, RSTART, RLENGTH); sub(/create_buffer\(new id /, "", s); split(s, t, ", ")
          puffer[t[1]] = t[3] "x" t[4]
        }
        if (flaeche == "") continue
        if (index(z, " " flaeche ".set_buffer_scale(")) { s = z; sub(/.*set_buffer_scale\(/, "", s); sub(/\).*/, "", s); scale = s }
        if (index(z, " " flaeche ".set_opaque_region(")) { s = z; sub(/.*set_opaque_region\(/, "", s); sub(/\).*/, "", s); opak = region[s] }
        if (index(z, " " flaeche ".attach(")) { s = z; sub(/.*attach\(/, "", s); sub(/,.*/, "", s); groesse = puffer[s] }
        if (match(z, /xdg_surface@[0-9]+\.set_window_geometry\(.*\)/)) {
          s = substr(z, RSTART, RLENGTH); sub(/.*\(/, "", s); sub(/\)/, "", s); split(s, t, ", "); fenster = t[3] "x" t[4]
        }
      }
      gsub(/, /, ",", opak)
      print (unser == "" ? "-" : unser), scale, (fenster == "" ? "-" : fenster), (opak == "" ? "-" : opak), (groesse == "" ? "-" : groesse)
    }' "$1"
}

bereit() {  # the window's surface has a buffer
  auswerten "$laufzeit/proto.log" | awk '$5 != "-" { ok = 1 } END { exit !ok }'
}

png_groesse() {  # width x height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

mkdir -p "$ausgabe"
# a session bus of its own, for the accessibility bus
# Its own runtime folder: the accessibility bus it starts keeps its socket there,
# not in a folder shared with tests running beside it.
mkdir -m 700 "$bus/laufzeit"
XDG_RUNTIME_DIR="$bus/laufzeit" dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$bus/adresse" 2>/dev/null &
buspid=$!
warten 30 "the session bus's start" test -s "$bus/adresse" || exit 1
export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$bus/adresse")"
# A screen reader runs before the program starts, as on a desktop.
/usr/bin/python3 "$hier/zugang.py" || { echo "FAIL: the accessibility bus does not start"; exit 1; }
for massstab in 1 2; do
  echo "== scale $massstab"
  laufzeit=$(mktemp -d)
  chmod 700 "$laufzeit"
  sockel="plenvokat-test-$$-$massstab"
  export XDG_RUNTIME_DIR="$laufzeit" WAYLAND_DISPLAY="$sockel"
  # the debug protocol gives the protocol log and the screenshooter
  weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --scale="$massstab" \
    --socket="$sockel" --no-config --idle-time=0 --debug --log="$laufzeit/weston.log" 2>/dev/null &
  pids+=($!)
  if ! warten 30 "weston's start" test -S "$laufzeit/$sockel"; then
    cat "$laufzeit/weston.log"; exit 1
  fi
  weston-debug proto >"$laufzeit/proto.log" 2>/dev/null &
  pids+=($!)
  warten 30 "weston's protocol log" test -s "$laufzeit/proto.log" || exit 1

  env -u QT_QPA_PLATFORM -u QT_ENABLE_HIGHDPI_SCALING XDG_SESSION_TYPE=wayland DISPLAY=":keine" LC_ALL=C \
    "$programm" >/dev/null 2>"$laufzeit/programm.log" &
  programmpid=$!
  pids+=("$programmpid")
  if ! warten 60 "a window on Wayland" bereit; then
    fehlerausgabe "$laufzeit/programm.log"; fehler=1; aufraeumen; continue
  fi
  # Debian's python3-pyatspi is for the system's interpreter, not one earlier in PATH.
  ergebnis=$(/usr/bin/python3 "$hier/zugang_rechnen.py" "$programmpid" 0 30 2>"$laufzeit/rechnen.log" | paste -sd'|')
  pruefen "results of 0 and 30" "$ergebnis" "  99.999999953 %|    4.7E-8 %" || cat "$laufzeit/rechnen.log"
  sleep 1  # the last frame reaches the output

  mkdir "$laufzeit/bild"
  (cd "$laufzeit/bild" && timeout 10 weston-screenshooter)
  bild=$(ls "$laufzeit"/bild/*.png 2>/dev/null | head -n 1)
  if [ -n "$bild" ]; then
    cp "$bild" "$ausgabe/wayland-$massstab.png"
    pruefen "screenshot $ausgabe/wayland-$massstab.png" "$(png_groesse "$bild")" "$((1024 * massstab))x$((768 * massstab))"
  else
    echo "FAIL: no screenshot"; fehler=1
  fi

  read -r klient scale fenster opak puffer < <(auswerten "$laufzeit/proto.log")
  echo "client $klient: buffer scale $scale, window $fenster, client area at ${opak}, buffer $puffer"
  pruefen "buffer scale" "$scale" "$massstab"
  pruefen "client area 506 x 318 inside the frame" "${opak#*,*,}" "506,318"
  breite=${fenster%x*}
  hoehe=${fenster#*x}
  pruefen "buffer is the window at scale $massstab" "$puffer" "$((breite * massstab))x$((hoehe * massstab))"
  if grep -q . "$laufzeit/programm.log"; then
    echo "FAIL: the program wrote to standard error"; fehlerausgabe "$laufzeit/programm.log"; fehler=1
  else
    echo "PASS: nothing on standard error"
  fi
  aufraeumen
done
exit "$fehler"
