#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Escape and "Abort" end the real program; run under an X server (see tasten_test.sh).
set -uo pipefail
programm="$1"
fehler=0
pid=""

starten() {
  "$programm" >/dev/null 2>&1 &
  pid=$!
  fenster=$(timeout 10 xdotool search --sync --onlyvisible --name '^Unterschiedswahrscheinlichkeit' | head -n 1)
  xdotool windowfocus --sync "$fenster"
  sleep 0.3
}

# Waits up to five seconds for the program to end and checks its exit code.
endet_mit_null() {
  local fall="$1" code
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: $fall: still running"; kill -9 "$pid"; fehler=1; return
  fi
  wait "$pid"; code=$?
  if [ "$code" -eq 0 ]; then echo "PASS: $fall"; else echo "FAIL: $fall: exit code $code"; fehler=1; fi
}

bericht_zeigen() {
  printf '%s' "$1" | xclip -selection clipboard
  xdotool key ctrl+a ctrl+v
  xdotool mousemove --window "$fenster" 317 252 click 1
  bericht=$(timeout 10 xdotool search --sync --onlyvisible --name '^plenvokat$' | head -n 1)
  xdotool windowfocus --sync "$bericht"
  sleep 0.3
}

starten; xdotool key Escape; endet_mit_null "Escape in Editk1"
starten; xdotool key Tab Escape; endet_mit_null "Escape in Editk2"
starten; xdotool key Tab Tab Escape; endet_mit_null "Escape on the button"
starten; xdotool type 10000000; xdotool key Tab; xdotool type 10000000
xdotool key Tab space Escape; endet_mit_null "Escape during a calculation"
starten; xdotool type 10000000; xdotool key Tab; xdotool type 10000000
xdotool key Tab space space space Escape; endet_mit_null "Escape in nested calculations"

starten; bericht_zeigen "12a"; xdotool key Tab space; endet_mit_null "Abort in the error report"

starten; bericht_zeigen "42 "; xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^plenvokat$' >/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: Escape in the report ended the program"; fehler=1
elif xdotool search --onlyvisible --name '^plenvokat$' >/dev/null; then
  echo "FAIL: Escape left the report open"; fehler=1; kill -9 "$pid"
else
  xdotool windowfocus --sync "$fenster"; xdotool key Escape
  endet_mit_null "Escape closes the report only, then ends the program"
fi

# A burst of clicks on large counts: up to the depth bound they nest, the rest wait.
# Escape must still end the program at once, and a close request once the
# calculations already running are done, without starting the waiting ones.
klickbuendel() {
  xdotool type 10000000; xdotool key Tab; xdotool type 10000000
  xdotool mousemove --window "$fenster" 317 252 click --repeat 1000 --delay 0 1
}
millisekunden() { echo $(( $(date +%s%N) / 1000000 )); }

starten; klickbuendel
dauer=$("$(dirname "$0")/xhelfer.py" escape "$pid"); wait "$pid"; code=$?
echo "Escape after 1000 clicks: exit code $code after $dauer ms"
if [ "$code" -ne 0 ] || [ "$dauer" -gt "${PLENVOKAT_ESCAPEFRIST:-100}" ]; then
  echo "FAIL: Escape after a burst of clicks"; fehler=1
else
  echo "PASS: Escape after a burst of clicks"
fi

starten; klickbuendel
anfang=$(millisekunden); "$(dirname "$0")/xhelfer.py" schliessen "$fenster"
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: close request after a burst of clicks: waiting clicks still run"; kill -9 "$pid"; fehler=1
else
  wait "$pid"; code=$?
  echo "close request after 1000 clicks: exit code $code after $(( $(millisekunden) - anfang )) ms"
  if [ "$code" -eq 0 ]; then echo "PASS: close request after a burst of clicks"; else echo "FAIL: close request: exit code $code"; fehler=1; fi
fi

exit "$fehler"
