#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Escape, "Abort" and the close request end the real program, on a private X server
# at 96 DPI, also after and during a burst of clicks.
set -uo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
programm="$1"
source "$hier/hilfen.sh"
pid=""
lauf=0
fehler=0
brauchen Xvfb xdotool xclip xrdb python3
xvfbstarten
echo "Xft.dpi: 96" | xrdb -nocpp -merge

scheitern() {  # case, reason
  echo "FAIL: $1: $2"
  fehlerausgabe "$tmp/fehler.$lauf"
  fehler=1
}

starten() {
  lauf=$((lauf + 1))
  "$programm" >/dev/null 2>"$tmp/fehler.$lauf" &
  pid=$!
  stoppen=("$pid")
  fensterfinden "$pid" || { fehlerausgabe "$tmp/fehler.$lauf"; exit 1; }
  xdotool windowfocus --sync "$fenster"
}

laeuft() { kill -0 "$pid" 2>/dev/null; }
beendet() { ! laeuft; }

# Waits for the program to end and checks its exit code.
endet_mit_null() {  # case, seconds
  local fall="$1" code
  if ! warten "${2:-30}" "the end of the program" beendet; then
    scheitern "$fall" "still running"; kill -9 "$pid"; wait "$pid"; return
  fi
  wait "$pid"; code=$?
  if [ "$code" -eq 0 ]; then echo "PASS: $fall"; else scheitern "$fall" "exit code $code"; fi
}

bericht_zeigen() {
  printf '%s' "$1" | xclip -selection clipboard
  xdotool key ctrl+a ctrl+v
  xdotool mousemove --window "$fenster" 317 252 click 1
  bericht=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^plenvokat$' | head -n 1)
  [ -n "$bericht" ] || { scheitern "error report" "no report within 60 s"; return 1; }
  xdotool windowfocus --sync "$bericht"
}

kein_bericht() { ! xdotool search --all --onlyvisible --pid "$pid" --name '^plenvokat$' >/dev/null; }

starten; xdotool key Escape; endet_mit_null "Escape in Editk1"
starten; xdotool key Tab Escape; endet_mit_null "Escape in Editk2"
starten; xdotool key Tab Tab Escape; endet_mit_null "Escape on the button"
starten; xdotool type 10000000; xdotool key Tab; xdotool type 10000000
xdotool key Tab space Escape; endet_mit_null "Escape during a calculation"
starten; xdotool type 10000000; xdotool key Tab; xdotool type 10000000
xdotool key Tab space space space Escape; endet_mit_null "Escape in nested calculations"

starten
if bericht_zeigen "12a"; then xdotool key Tab space; endet_mit_null "Abort in the error report"; fi

starten
if bericht_zeigen "42 "; then
  xdotool key Escape
  warten 30 "the report's closing" kein_bericht
  if beendet; then
    scheitern "Escape in the report" "it ended the program"
  elif ! kein_bericht; then
    scheitern "Escape in the report" "the report is still open"; kill -9 "$pid"
  else
    xdotool windowfocus --sync "$fenster"; xdotool key Escape
    endet_mit_null "Escape closes the report only, then ends the program"
  fi
fi

# A burst of clicks on large counts: up to the depth bound they nest, the rest wait.
# Escape must still end the program at once, and a close request once the
# calculations already running are done, without starting the waiting ones.
grosse_zahlen() { xdotool type 10000000; xdotool key Tab; xdotool type 10000000; }
millisekunden() { echo $(( $(date +%s%N) / 1000000 )); }

starten; grosse_zahlen
xdotool mousemove --window "$fenster" 317 252 click --repeat 1000 --delay 0 1
dauer=$("$hier/xhelfer.py" escape "$pid"); wait "$pid"; code=$?
echo "Escape after 1000 clicks: exit code $code after $dauer ms"
if [ "$code" -ne 0 ] || [ "$dauer" -gt "${PLENVOKAT_ESCAPEFRIST:-1000}" ]; then
  scheitern "Escape after a burst of clicks" "more than ${PLENVOKAT_ESCAPEFRIST:-1000} ms or not exit code 0"
else
  echo "PASS: Escape after a burst of clicks"
fi

schliessen_pruefen() {  # case, seconds
  local anfang code
  anfang=$(millisekunden); "$hier/xhelfer.py" schliessen "$fenster"
  if ! warten "$2" "the end after the close request" beendet; then
    scheitern "$1" "clicks still start calculations"; kill -9 "$pid"; wait "$pid"; return
  fi
  wait "$pid"; code=$?
  echo "$1: exit code $code after $(( $(millisekunden) - anfang )) ms"
  if [ "$code" -eq 0 ]; then echo "PASS: $1"; else scheitern "$1" "exit code $code"; fi
}

starten; grosse_zahlen
xdotool mousemove --window "$fenster" 317 252 click --repeat 1000 --delay 0 1
schliessen_pruefen "close request after a burst of clicks" 30

exit "$fehler"
