// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's series one row at a time against its SIMD128 lanes, as WebAssembly, for
// web_stapel.py to run in chromium and under node: rows per second on one thread for
// counts drawn evenly from 0 to a bound, as stapel_bench.cpp draws them natively.
#include "rechenzustand.h"
#include "stapel.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace plenvokat;

std::vector<Zaehlpaar> paare;
std::vector<Reihenergebnis> ergebnisse;
std::vector<Reihenergebnis> vergleich;

}  // namespace

extern "C" {

// A new table of so many rows with counts up to oben.
EMSCRIPTEN_KEEPALIVE void plenvokat_stapeltabelle(int oben, int zeilen)
{
    std::mt19937_64 zufall(static_cast<std::uint64_t>(oben));
    std::uniform_int_distribution<std::int32_t> zahl(0, oben);
    paare.resize(static_cast<std::size_t>(zeilen));
    for (Zaehlpaar& p : paare) {
        p.k1 = zahl(zufall);
        p.k2 = zahl(zufall);
    }
    ergebnisse.assign(paare.size(), {});
    vergleich.assign(paare.size(), {});
    stapelzielsetzen(stapelziele().front());
    stapelrechnen(paare, vergleich);
}

// The fastest of so many runs over the table, in rows per second: one row at a time
// (bahnen = 0) or in lanes; -1 when a row differs from one row at a time.
EMSCRIPTEN_KEEPALIVE double plenvokat_stapelmessen(int bahnen, int runden)
{
    stapelzielsetzen(bahnen != 0 ? stapelziele().back() : stapelziele().front());
    double schnellste = 1e300;
    for (int r = 0; r < runden; ++r) {
        const double anfang = emscripten_get_now();
        stapelrechnen(paare, ergebnisse);
        schnellste = std::min(schnellste, emscripten_get_now() - anfang);
        for (std::size_t i = 0; i < paare.size(); ++i) {
            if (ergebnisse[i].summe != vergleich[i].summe || ergebnisse[i].n != vergleich[i].n) {
                return -1;
            }
        }
    }
    return static_cast<double>(paare.size()) / schnellste * 1000.0;
}

}  // extern "C"
