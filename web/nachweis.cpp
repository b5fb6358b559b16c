// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's section "Nachweis und Messzeit": DIN ISO 11929's limits of a pair and a
// counting-time plan, as plain C functions of the WebAssembly module. The lines are the
// command line's (rechner/nachweiszeilen.h), with the page's decimal separator; they
// stay here until the next call. Nothing throws into JavaScript.

#include "nachweiszeilen.h"
#include "planung.h"
#include "zahlentext.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace plenvokat;

std::string zeilen;  // the lines of the last call, or its message
std::array<double, 6> planwerte{};  // zeit1, zeit2, macht, fehlalarm, zeit_beides, zeit_fuer_richtwert
statistik::Planvorgaben letzterplan;
double letzte_r1 = 0.0;
double letzte_r2 = 0.0;
std::vector<double> kurve;  // time, power, time, power, ...
std::string zahl;  // the last plenvokat_zahltext

bool anteil(double x) { return x > 0.0 && x < 1.0; }

}  // namespace

extern "C" {

// The ISO lines of the pair and their exact counterparts (plenvokat_nachweiszeilen): 0,
// or 2 with the message there. A negative count counts as 0, as in the series.
EMSCRIPTEN_KEEPALIVE int plenvokat_nachweis(std::int32_t k1, std::int32_t k2, double t1, double t2, double alpha,
                                            double beta, double ueberdeckung, double w, double urel, int dezimal,
                                            int tausender)
{
    const statistik::Messung m{k1 < 0 ? 0 : k1, k2 < 0 ? 0 : k2, t1, t2};
    const statistik::Nachweisvorgaben v{alpha, beta, ueberdeckung, w, urel};
    if (!statistik::gueltig(m) || !statistik::gueltig(v)) {
        zeilen = "α, β and the coverage must lie between 0 and 1, w above 0, its uncertainty at 0 or above, "
                 "the times above 0";
        return 2;
    }
    try {
        zeilen = rechner::nachweistext(statistik::kennwerte(m, v), statistik::exaktegrenzen(m, v), v,
                                       Trenner{static_cast<char>(dezimal), static_cast<char>(tausender)});
        return 0;
    } catch (const std::exception& fehler) {
        zeilen = fehler.what();
    }
    return 2;
}

// A plan from expected rates (plenvokat_nachweiszeilen, plenvokat_planwert): rule 0 the
// probability, 1 the exact test, 2 its mid-p; zeit1 0 for equal times; richtwert 0 for
// none, else the guideline value of the ISO detection limit with beta, w and urel.
// 0; 2 for bad input, 3 for a plan beyond 10^9 time units or 10^8 counts, 4 for one no
// sample time meets with this zeit1 (planwert 2 is then the most it gives).
EMSCRIPTEN_KEEPALIVE int plenvokat_planen(double r1, double r2, int regel, double alpha, double macht, double zeit1,
                                          double richtwert, double beta, double w, double urel, int dezimal,
                                          int tausender)
{
    statistik::Planvorgaben v;
    v.regel = regel == 1 ? statistik::Regel::exakt : regel == 2 ? statistik::Regel::mitte : statistik::Regel::wahrscheinlichkeit;
    v.alpha = alpha;
    v.macht = macht;
    v.zeit1 = zeit1;
    const statistik::Nachweisvorgaben nv{alpha, anteil(beta) ? beta : 0.05, 0.95, w, urel};
    kurve.clear();
    try {
        const statistik::Plan p = statistik::planen(r1, r2, v);
        planwerte = {p.zeit1, p.zeit2, p.macht, p.fehlalarm, p.zeit_beides, std::nan("")};
        if (p.stand == statistik::Planstand::zu_lang) {
            zeilen = "The plan needs more than 10^9 time units or 10^8 expected counts";
            return 3;
        }
        if (p.stand == statistik::Planstand::unerreichbar) {
            zeilen = "No sample time reaches the power with this background time";
            return 4;
        }
        if (p.stand != statistik::Planstand::gefunden || (richtwert != 0.0 && !(richtwert > 0.0))) {
            zeilen = "The rates must be above 0, the second above the first, α and the power between 0 and 1";
            return 2;
        }
        std::optional<double> richt;
        if (richtwert > 0.0) {
            richt = richtwert;
            planwerte[5] = statistik::zeit_fuer_richtwert(r1, richtwert, nv, zeit1);
        }
        zeilen = rechner::plantext(p, v, richt, planwerte[5],
                                   Trenner{static_cast<char>(dezimal), static_cast<char>(tausender)});
        letzterplan = v;
        letzte_r1 = r1;
        letzte_r2 = r2;
        return 0;
    } catch (const std::exception& fehler) {
        zeilen = fehler.what();
    }
    return 2;
}

// A field's number in the page's notation (zahlenwert); NaN for an empty or faulty text.
EMSCRIPTEN_KEEPALIVE double plenvokat_zahl(const char* text, int dezimal, int tausender)
{
    try {
        return *text == '\0' ? std::nan("")
                              : zahlenwert(text, Trenner{static_cast<char>(dezimal), static_cast<char>(tausender)});
    } catch (const std::exception&) {
        return std::nan("");
    }
}

// v to stellen significant digits as the lines write it (zahlentext), for the picture.
EMSCRIPTEN_KEEPALIVE const char* plenvokat_zahltext(double v, int stellen, int dezimal, int tausender)
{
    try {
        zahl = zahlentext(v, stellen, Trenner{static_cast<char>(dezimal), static_cast<char>(tausender)});
    } catch (const std::exception&) {
        zahl.clear();
    }
    return zahl.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* plenvokat_nachweiszeilen() { return zeilen.c_str(); }

EMSCRIPTEN_KEEPALIVE double plenvokat_planwert(int welcher)
{
    return welcher >= 0 && welcher < static_cast<int>(planwerte.size()) ? planwerte[static_cast<std::size_t>(welcher)]
                                                                        : std::nan("");
}

// The exact power of the last plan at punkte sample times from 0 to twice its time (the
// first just above 0), for the page's plot; gives the number of points kept.
EMSCRIPTEN_KEEPALIVE int plenvokat_machtkurve(int punkte)
{
    kurve.clear();
    const double ende = 2.0 * planwerte[1];
    if (punkte < 2 || punkte > 2000 || !(ende > 0.0)) {
        return 0;
    }
    for (int i = 1; i <= punkte; ++i) {
        const double t = ende * i / punkte;
        const double t1 = letzterplan.zeit1 > 0.0 ? letzterplan.zeit1 : t;
        kurve.push_back(t);
        kurve.push_back(statistik::macht(letzterplan.regel, letzterplan.alpha, t1, t, letzte_r1, letzte_r2));
    }
    return punkte;
}

// Point i of the curve: its time (wert 0) or its power (wert 1).
EMSCRIPTEN_KEEPALIVE double plenvokat_kurvenwert(int i, int wert)
{
    if (i < 0) {
        return std::nan("");
    }
    const std::size_t stelle = 2 * static_cast<std::size_t>(i) + (wert == 0 ? 0U : 1U);
    return stelle < kurve.size() ? kurve[stelle] : std::nan("");
}

}  // extern "C"
