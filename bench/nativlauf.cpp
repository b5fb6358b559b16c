// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The native side of the web benchmark (web_bench.py): the fastest of some runs of
// rechnen for one count pair, in milliseconds, so that the page's worker and the
// native engine can be timed in turn in one run.
//   plenvokat_nativlauf K1 K2 RUNS
#include "rechenzustand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plenvokat_nativlauf K1 K2 RUNS\n");
        return 2;
    }
    plenvokat::Rechenzustand z;
    double schnellste = 1e300;
    for (int lauf = std::atoi(argv[3]); lauf > 0; --lauf) {
        z.k1 = std::atoi(argv[1]);
        z.k2 = std::atoi(argv[2]);
        const auto anfang = std::chrono::steady_clock::now();
        plenvokat::rechnen(z);
        const std::chrono::duration<double, std::milli> dauer = std::chrono::steady_clock::now() - anfang;
        schnellste = std::min(schnellste, dauer.count());
    }
    std::printf("%.3f %.17g\n", schnellste, z.summe);
    return 0;
}
