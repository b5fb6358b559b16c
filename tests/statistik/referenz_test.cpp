// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Against the stored answers of R, statsmodels and mpmath (tests/statistik/erzeugen.py).

#include "referenz.h"
#include "statistik.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

using namespace plenvokat::statistik;

namespace {

// Our values against the true ones: a few units in the last place.
constexpr double gegen_wahr = 4e-15;
// Against the peers, where they are accurate themselves (the column hinweis names the others).
constexpr double gegen_peer = 1e-12;

// The worst relative difference of one column, and where.
struct Schlimmste {
    double abstand = 0.0;
    std::size_t zeile = 0;

    void sehen(double a, std::size_t z)
    {
        if (a > abstand) {
            abstand = a;
            zeile = z;
        }
    }
};

TEST(Referenz, TestWieRUndStatsmodels)
{
    const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, "test.csv");
    ASSERT_EQ(t.zeilen.size(), 300U);
    const auto spalte = [&](const char* name) { return t.spalte(name); };
    const std::size_t k1 = spalte("k1"), k2 = spalte("k2"), t1 = spalte("t1"), t2 = spalte("t2"), r0 = spalte("r0"),
                      alt = spalte("alternative"), hinweis = spalte("hinweis");
    // our number, R's or statsmodels' column, the true column, the peer's name in hinweis
    struct Vergleich {
        const char* name;
        double Auswertung::*wert;
        std::size_t peer;
        std::size_t wahr;
        const char* peername;
    };
    const std::array<Vergleich, 4> vergleiche{{
        {"p_exakt", &Auswertung::p_exakt, spalte("r_p"), spalte("p_exakt"), "R p"},
        {"konfidenz_unten", &Auswertung::konfidenz_unten, spalte("r_unten"), spalte("unten"), "R unten"},
        {"konfidenz_oben", &Auswertung::konfidenz_oben, spalte("r_oben"), spalte("oben"), "R oben"},
        {"p_mitte", &Auswertung::p_mitte, spalte("sm_mitte"), spalte("p_mitte"), "statsmodels"},
    }};
    std::array<Schlimmste, 4> wahr_schlimmste{};
    std::array<Schlimmste, 4> peer_schlimmste{};
    for (std::size_t z = 0; z < t.zeilen.size(); ++z) {
        const auto& f = t.zeilen[z];
        const Auswertung a = auswerten(referenz::messung(f), referenz::vorgaben(f));
        for (std::size_t i = 0; i < vergleiche.size(); ++i) {
            const Vergleich& c = vergleiche[i];
            const double ist = a.*c.wert;
            const double wahr = referenz::abstand(ist, referenz::zahl(f[c.wahr]));
            wahr_schlimmste[i].sehen(wahr, z);
            EXPECT_LE(wahr, gegen_wahr) << c.name << " in row " << z + 1 << " (" << f[k1] << ", " << f[k2] << ", "
                                        << f[t1] << ", " << f[t2] << ", r0 " << f[r0] << ", " << f[alt]
                                        << "): ours " << ist << ", true " << f[c.wahr];
            // statsmodels gives no two-sided answer for k1 = k2 = 0.
            if (f[c.peer].empty() || f[hinweis].find(c.peername) != std::string::npos) {
                continue;
            }
            const double peer = referenz::abstand(ist, referenz::zahl(f[c.peer]));
            peer_schlimmste[i].sehen(peer, z);
            EXPECT_LE(peer, gegen_peer) << c.name << " in row " << z + 1 << ": ours " << ist << ", " << c.peername
                                        << " " << f[c.peer];
        }
    }
    for (std::size_t i = 0; i < vergleiche.size(); ++i) {
        std::printf("%-16s worst against the true value %.2g (row %zu), against the peer %.2g (row %zu)\n",
                    vergleiche[i].name, wahr_schlimmste[i].abstand, wahr_schlimmste[i].zeile + 1,
                    peer_schlimmste[i].abstand, peer_schlimmste[i].zeile + 1);
    }
}

TEST(Referenz, PosteriorquantileWieIntegration)
{
    const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, "posterior.csv");
    ASSERT_EQ(t.zeilen.size(), 50U);
    const std::array<double, 3> qs{0.025, 0.5, 0.975};
    const std::array<std::size_t, 3> spalten{t.spalte("q0025"), t.spalte("q05"), t.spalte("q0975")};
    Schlimmste schlimmste;
    for (std::size_t z = 0; z < t.zeilen.size(); ++z) {
        const auto& f = t.zeilen[z];
        const Messung m = referenz::messung(f);
        for (std::size_t i = 0; i < qs.size(); ++i) {
            const double ist = quantil(m, qs[i]);
            const double a = referenz::abstand(ist, referenz::zahl(f[spalten[i]]));
            schlimmste.sehen(a, z);
            EXPECT_LE(a, gegen_wahr) << "q " << qs[i] << " of (" << f[0] << ", " << f[1] << ", " << f[2] << ", "
                                     << f[3] << "): ours " << ist << ", integrated " << f[spalten[i]];
        }
        Vorgaben v;
        v.test = false;
        const Auswertung a = auswerten(m, v);
        EXPECT_EQ(a.verhaeltnis, quantil(m, 0.5));
        // The level's complement is exact; 1 - (1 - 0.95) / 2 is not.
        EXPECT_EQ(a.verhaeltnis_unten, quantil(m, (1 - 0.95) / 2));
        EXPECT_DOUBLE_EQ(a.verhaeltnis_oben, quantil(m, 1 - (1 - 0.95) / 2));
    }
    std::printf("posterior quantiles: worst %.2g (row %zu)\n", schlimmste.abstand, schlimmste.zeile + 1);
}

// Each tail is the true value correctly rounded, as in the web page's build (wasm_pruefung):
// times from 1e-300 to 1e300, ratios up to 1e12, 10^7 counts, results in the subnormals.
TEST(Referenz, WahrscheinlichkeitMitZeiten)
{
    const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, "wahrscheinlichkeit.csv");
    ASSERT_EQ(t.zeilen.size(), 310U);
    for (std::size_t z = 0; z < t.zeilen.size(); ++z) {
        const auto& f = t.zeilen[z];
        const Wahrscheinlichkeiten w = wahrscheinlichkeiten(referenz::messung(f));
        EXPECT_EQ(w.wahrscheinlichkeit, referenz::zahl(f[4])) << "row " << z + 1 << ", true " << f[4];
        EXPECT_EQ(w.irrtum, referenz::zahl(f[5])) << "row " << z + 1 << ", true " << f[5];
    }
}

}  // namespace
