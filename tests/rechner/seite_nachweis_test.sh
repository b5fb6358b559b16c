#!/bin/sh
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's numbers are the command line's: web/nachweis.cpp built by emscripten and
# run under node gives the same lines as plenvokat-rechnen under a German locale.
# Arguments: the source tree, a build folder, Boost's include folder, plenvokat-rechnen.
set -eu
quelle="$1"
ordner="$2/seite-nachweis"
boost="$3"
programm="$4"
mkdir -p "$ordner/boost-include"
# Only Boost, {fmt} and fast_float from the system's headers: the rest would shadow
# emscripten's C library.
ln -sfn "$boost/boost" "$ordner/boost-include/boost"
ln -sfn /usr/include/fmt "$ordner/boost-include/fmt"
ln -sfn /usr/include/fast_float "$ordner/boost-include/fast_float"
em++ -std=c++20 -O1 -ffp-contract=off -I"$quelle/statistik" -I"$quelle/engine" -I"$quelle/rechner" \
  -isystem "$ordner/boost-include" "$quelle/statistik/statistik.cpp" "$quelle/statistik/schwanz.cpp" \
  "$quelle/statistik/nachweis.cpp" "$quelle/statistik/planung.cpp" "$quelle/engine/zahlentext.cpp" \
  "$quelle/engine/gleitkommatext.cpp" "$quelle/engine/gleitkommawert.cpp" \
  "$quelle/rechner/nachweiszeilen.cpp" "$quelle/web/nachweis.cpp" "$quelle/tests/rechner/seite_nachweis.cpp" \
  -o "$ordner/seite_nachweis.js"
node --no-experimental-fetch "$ordner/seite_nachweis.js" >"$ordner/seite.txt"
{
  # The pair's lines without the two of the probability, which the page shows elsewhere.
  for argumente in "--kalibrierung 11.111111111111111 --kalibrierung-unsicherheit 0.19909 --zeiten 7200 360 41782 2591" \
                   "12 30" "--alpha 0.01 --beta 0.1 --ueberdeckung 0.9 --zeiten 60 10 120 35"; do
    # shellcheck disable=SC2086
    LC_ALL=de_DE.UTF-8 "$programm" --nachweis $argumente | tail -n +3
    echo "=="
  done
  for argumente in "--raten 10 13" "--raten 2 3 --zeit1 60 --richtwert 1" "--raten 1 1.5 --macht 0.9"; do
    regel=""
    case "$argumente" in *1.5*) regel="=exact" ;; esac
    # shellcheck disable=SC2086
    LC_ALL=de_DE.UTF-8 "$programm" --planen$regel $argumente
    echo "=="
  done
} >"$ordner/programm.txt"
if ! diff -u "$ordner/programm.txt" "$ordner/seite.txt"; then
  echo "The page's lines (+) differ from the command line's (-)." >&2
  exit 1
fi
echo "$(grep -c '^==$' "$ordner/seite.txt") cases, the page's lines equal the command line's"
