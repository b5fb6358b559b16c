#!/bin/sh
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the statistics library as the web page does, with emscripten, and checks it under
# node against the stored true values. Arguments: the source tree, a build folder, Boost's
# include folder.
set -eu
quelle="$1"
ordner="$2/wasm"
boost="$3"
mkdir -p "$ordner/boost-include"
# Only Boost, {fmt} and fast_float from the system's headers: the rest would shadow
# emscripten's C library. The tables are read by the engine's number adapter.
ln -sfn "$boost/boost" "$ordner/boost-include/boost"
ln -sfn /usr/include/fmt "$ordner/boost-include/fmt"
ln -sfn /usr/include/fast_float "$ordner/boost-include/fast_float"
em++ -std=c++20 -O1 -ffp-contract=off -sNODERAWFS=1 -I"$quelle/statistik" -I"$quelle/engine" -isystem "$ordner/boost-include" \
  "$quelle/statistik/statistik.cpp" "$quelle/statistik/schwanz.cpp" "$quelle/statistik/nachweis.cpp" \
  "$quelle/statistik/planung.cpp" "$quelle/engine/gleitkommawert.cpp" \
  "$quelle/tests/statistik/schwanz_alt.cpp" "$quelle/tests/statistik/wasm_pruefung.cpp" -o "$ordner/wasm_pruefung.js"
# Node 18 and later have fetch, which emscripten 3.1.6 then takes for loading the .wasm file.
node --no-experimental-fetch "$ordner/wasm_pruefung.js" "$quelle/tests/statistik"
