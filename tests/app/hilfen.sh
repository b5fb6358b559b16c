# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the tests that run the real program, first thing: it makes the
# folder tmp and, at the end, stops Xvfb and the processes listed in stoppen.

tmp=$(mktemp -d)
xpid=""
stoppen=()
testende() {
  local p
  for p in "${stoppen[@]}" $xpid; do
    kill "$p" 2>/dev/null; wait "$p" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap testende EXIT

# ctest reports this exit code as "skipped" (SKIP_RETURN_CODE).
uebersprungen=77

# Skips the test, saying why, when one of the named programs is missing.
brauchen() {
  local werkzeug
  for werkzeug in "$@"; do
    if ! command -v "$werkzeug" >/dev/null 2>&1; then
      echo "SKIP: $werkzeug is not installed"
      exit "$uebersprungen"
    fi
  done
}

# Waits for a condition with a deadline: seconds, what is awaited, then a command
# that succeeds once it holds. On time-out it says what did not arrive in how long.
# The deadlines are for a loaded 2-core machine under the sanitizers.
warten() {
  local sekunden="$1" was="$2" ende
  shift 2
  ende=$(( $(date +%s%N) + sekunden * 1000000000 ))
  until "$@"; do
    if [ "$(date +%s%N)" -ge "$ende" ]; then
      echo "FAIL: $was did not happen within $sekunden s"
      return 1
    fi
    sleep 0.05
  done
}

# Shows what the program wrote to standard error, after a failure.
fehlerausgabe() {  # file
  if [ -s "$1" ]; then
    echo "--- the program's standard error:"
    cat "$1"
    echo "---"
  else
    echo "(the program wrote nothing to standard error)"
  fi
}

# Starts Xvfb on a display it chooses itself (no race for a free number between
# tests run side by side), waits until it answers and exports DISPLAY. The caller
# stops the server by the pid in xpid.
xvfbstarten() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$tmp/anzeige" 2>"$tmp/xvfb.log" &
  xpid=$!
  if ! warten 30 "Xvfb's start" test -s "$tmp/anzeige"; then
    cat "$tmp/xvfb.log"; exit 1
  fi
  export DISPLAY=":$(cat "$tmp/anzeige")"
  warten 30 "an answer from Xvfb" xdotool getdisplaygeometry >/dev/null 2>&1 || exit 1
}

# The program's main window on X, once it is visible: its id in fenster.
fensterfinden() {  # pid
  local kennung
  kennung=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$1" --name '^Unterschiedswahrscheinlichkeit' 2>/dev/null | head -n 1)
  if [ -z "$kennung" ]; then
    echo "FAIL: the window did not appear within 60 s"
    return 1
  fi
  fenster="$kennung"
}
