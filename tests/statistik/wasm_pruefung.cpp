// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The library as the web page builds it, by emscripten, against the stored true values.
// The probability and its complement are computed in double-double arithmetic, the same
// bits everywhere. For the rest long double is not x87's there, so the library computes in
// double: x = t1 / (t1 + t2) keeps 16 digits, and a tail at 10^5 counts about 12.
#include "referenz.h"
#include "nachweis.h"
#include "planung.h"
#include "schwanz_alt.h"
#include "statistik.h"
#include "zufallszeilen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace plenvokat::statistik;

namespace {

int fehler = 0;

void pruefen(const char* was, double ist, const std::string& soll, double grenze, std::size_t zeile)
{
    // The condition is negated so that a NaN distance counts as a deviation; a > grenze would be
    // false for NaN and let it pass.
    const double a = referenz::abstand(ist, referenz::zahl(soll));
    if (!(a <= grenze)) {
        std::fprintf(stderr, "%s in row %zu: %.17g, true %s (%.2g > %.2g)\n", was, zeile + 1, ist, soll.c_str(), a,
                     grenze);
        ++fehler;
    }
}

// No tolerance: one differing last bit is a deviation, and a NaN result is one too, since NaN
// differs from everything. Hence the hexadecimal %a in the message, which shows each bit.
void gleich(const char* was, double ist, const std::string& soll, std::size_t zeile)
{
    if (ist != referenz::zahl(soll)) {
        std::fprintf(stderr, "%s in row %zu: %a, true %s (%a)\n", was, zeile + 1, ist, soll.c_str(), referenz::zahl(soll));
        ++fehler;
    }
}

}  // namespace

// Runs the stored tables first, then the generated pairs, then the two plans. Exit code 2 means a
// wrong call, 1 a deviation or a wrong number of rows, 0 that all agreed.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wasm_pruefung FOLDER\n");
        return 2;
    }
    const std::string ordner = argv[1];
    const referenz::Tabelle test = referenz::lesen(ordner, "test.csv");
    for (std::size_t z = 0; z < test.zeilen.size(); ++z) {
        const auto& f = test.zeilen[z];
        const Auswertung a = auswerten(referenz::messung(f), referenz::vorgaben(f));
        // The expected values are read by position, so the column order of test.csv must stay. The
        // tail probabilities get a bound a hundred times wider than the confidence limits.
        pruefen("p_exakt", a.p_exakt, f[11], 1e-11, z);
        pruefen("p_mitte", a.p_mitte, f[12], 1e-11, z);
        pruefen("konfidenz_unten", a.konfidenz_unten, f[13], 1e-13, z);
        pruefen("konfidenz_oben", a.konfidenz_oben, f[14], 1e-13, z);
    }
    const referenz::Tabelle posterior = referenz::lesen(ordner, "posterior.csv");
    for (std::size_t z = 0; z < posterior.zeilen.size(); ++z) {
        const auto& f = posterior.zeilen[z];
        // Each probability belongs to one column: 0.025 to f[4], 0.5 to f[5], 0.975 to f[6].
        pruefen("q 0.025", quantil(referenz::messung(f), 0.025), f[4], 1e-13, z);
        pruefen("q 0.5", quantil(referenz::messung(f), 0.5), f[5], 1e-13, z);
        pruefen("q 0.975", quantil(referenz::messung(f), 0.975), f[6], 1e-13, z);
    }
    const referenz::Tabelle p = referenz::lesen(ordner, "wahrscheinlichkeit.csv");
    for (std::size_t z = 0; z < p.zeilen.size(); ++z) {
        const auto& f = p.zeilen[z];
        // The same bits as natively: the true value correctly rounded.
        const Wahrscheinlichkeiten w = wahrscheinlichkeiten(referenz::messung(f));
        gleich("wahrscheinlichkeit", w.wahrscheinlichkeit, f[4], z);
        gleich("irrtum", w.irrtum, f[5], z);
    }
    // And the slow exact reference's bits on random pairs and on the edges.
    std::vector<Messung> zeilen = referenz::zufallszeilen(20000);
    for (const Messung& m : referenz::grenzzeilen()) {
        zeilen.push_back(m);
    }
    // Kept apart from fehler so that the summary can name it alone; a pair counts once even if
    // both of its values differ.
    std::size_t anders = 0;
    for (const Messung& m : zeilen) {
        const Wahrscheinlichkeiten ist = wahrscheinlichkeiten(m);
        const Wahrscheinlichkeiten soll = alt::wahrscheinlichkeiten(m);
        // Hides the function of the same name above: the edge rows hold invalid pairs whose result
        // is NaN, and there NaN on both sides must count as agreement.
        const auto gleich = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        if (!gleich(ist.wahrscheinlichkeit, soll.wahrscheinlichkeit) || !gleich(ist.irrtum, soll.irrtum)) {
            std::fprintf(stderr, "(%d, %d, %a, %a): %a, %a; the reference %a, %a\n", m.k1, m.k2, m.t1, m.t2,
                         ist.wahrscheinlichkeit, ist.irrtum, soll.wahrscheinlichkeit, soll.irrtum);
            ++anders;
        }
    }
    fehler += static_cast<int>(anders);
    const referenz::Tabelle iso = referenz::lesen(ordner, "nachweis.csv");
    for (std::size_t z = 0; z < iso.zeilen.size(); ++z) {
        const auto& f = iso.zeilen[z];
        const auto zahl = [&](const char* name) { return referenz::zahl(f[iso.spalte(name)]); };
        const Nachweisvorgaben v{zahl("alpha"), zahl("beta"), zahl("ueberdeckung"), zahl("w"), zahl("urel")};
        const std::int32_t k2 = referenz::ganzzahl(f[1]);
        // An empty first field marks a row given by a null rate instead of a first count; k1 and
        // t1 are then not read.
        const Kennwerte k = f[0].empty() ? kennwerte(Nullratenmessung{k2, zahl("t2"), zahl("nullrate")}, v)
                                         : kennwerte(Messung{referenz::ganzzahl(f[0]), k2, zahl("t1"), zahl("t2")}, v);
        // 1e-12 of the quantity or of u, as natively.
        const auto nahe = [&](const char* name, double ist) {
            const double soll = zahl(name);
            // A stored NaN demands NaN. Otherwise the unit is the larger of the value and u: for a
            // true value of 0 and u = 0.5 the bound is 5e-13, where a purely relative one would be
            // 0 and demand equality.
            if (std::isnan(soll) ? !std::isnan(ist) : !(std::fabs(ist - soll) <= 1e-12 * std::max(std::fabs(soll), k.unsicherheit))) {
                std::fprintf(stderr, "%s in row %zu: %.17g, true %.17g\n", name, z + 1, ist, soll);
                ++fehler;
            }
        };
        nahe("erkennungsgrenze", k.erkennungsgrenze);
        nahe("nachweisgrenze", k.nachweisgrenze);
        nahe("schaetzwert", k.schaetzwert);
        nahe("ueberdeckung_unten", k.ueberdeckung_unten);
        nahe("ueberdeckung_oben", k.ueberdeckung_oben);
    }
    // The two plans the page shows as examples.
    Planvorgaben fest;
    fest.zeit1 = 60.0;
    for (const auto& [plan, zeit] : {std::pair{planen(10.0, 13.0), 15.8}, std::pair{planen(2.0, 3.0, fest), 19.6}}) {
        // Compared exactly: the plan must return the very double that the literal 15.8 or 19.6
        // stands for.
        if (plan.zeit2 != zeit) {
            std::fprintf(stderr, "plan: %.17g, not %g\n", plan.zeit2, zeit);
            ++fehler;
        }
    }
    const std::size_t zahl = test.zeilen.size() + posterior.zeilen.size() + p.zeilen.size() + iso.zeilen.size();
    std::printf("%zu rows, %d off; %zu pairs against the reference, %zu off\n", zahl, fehler, zeilen.size(), anders);
    // A table read as empty or cut short would run fewer checks and show no deviation, so the
    // total of stored rows must match as well. Whoever adds or removes rows in the four tables has
    // to change 860 too.
    return fehler == 0 && zahl == 860 ? 0 : 1;
}
