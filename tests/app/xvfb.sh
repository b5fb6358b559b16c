# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the tests that need a private X server. xvfbstarten starts Xvfb on a
# free display, waits until it answers and exports DISPLAY; it needs the folder tmp,
# and the caller stops the server by the pid in xpid.
xvfbstarten() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$tmp/anzeige" 2>"$tmp/xvfb.log" &
  xpid=$!
  local versuch
  for versuch in $(seq 100); do
    [ -s "$tmp/anzeige" ] && break
    sleep 0.05
  done
  [ -s "$tmp/anzeige" ] || { echo "FAIL: Xvfb did not start after $versuch tries"; cat "$tmp/xvfb.log"; exit 1; }
  export DISPLAY=":$(cat "$tmp/anzeige")"
}
