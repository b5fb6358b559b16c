#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary root as debhelper does (DESTDIR), checks that
# plenvokat-rechnen and its manual page are there, runs the installed program, and
# renders the page with man, which must not warn.
set -euo pipefail
bau="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

DESTDIR="$tmp/wurzel" cmake --install "$bau" --prefix /usr >/dev/null
for datei in usr/bin/plenvokat-rechnen usr/share/man/man1/plenvokat-rechnen.1; do
  [ -e "$tmp/wurzel/$datei" ] || { echo "FAIL: $datei not installed"; exit 1; }
done
[ -x "$tmp/wurzel/usr/bin/plenvokat-rechnen" ] || { echo "FAIL: not executable"; exit 1; }

aus=$("$tmp/wurzel/usr/bin/plenvokat-rechnen" 1 3)
erwartet=$'Berechnete Wahrscheinlichkeit: 81 %\nIrrtumswahrscheinlichkeit: 19 %'
[ "$aus" = "$erwartet" ] || { echo "FAIL: the installed program printed: $aus"; exit 1; }

# No Qt in the command-line tool.
if ldd "$tmp/wurzel/usr/bin/plenvokat-rechnen" 2>/dev/null | grep -qi qt; then
  echo "FAIL: plenvokat-rechnen links Qt"; exit 1
fi

seite="$tmp/wurzel/usr/share/man/man1/plenvokat-rechnen.1"
if command -v man >/dev/null; then
  text=$(MANWIDTH=80 man --warnings -l "$seite" 2>"$tmp/warnungen")
  if [ -s "$tmp/warnungen" ]; then
    echo "FAIL: man warns:"; cat "$tmp/warnungen"; exit 1
  fi
  for stelle in "plenvokat-rechnen - is the second" "--zeiten T1 T2" "EXIT STATUS" "TABLES"; do
    grep -qF -- "$stelle" <<<"$text" || { echo "FAIL: the page lacks \"$stelle\""; exit 1; }
  done
  # Both lists come from one table: an option that --help shows and the page's
  # OPTIONS do not was added beside the table.
  optionen=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text")
  for option in $("$tmp/wurzel/usr/bin/plenvokat-rechnen" --help | sed -n '/^Options:$/,/^$/p' \
      | grep -oE -- '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | tr -d ' ,'); do
    grep -qE -- "(^|[ ,])$option([ ,[]|$)" <<<"$optionen" \
      || { echo "FAIL: --help shows $option, the page's OPTIONS do not"; exit 1; }
  done
fi
echo "PASS: installed with its manual page"
