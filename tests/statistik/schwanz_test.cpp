// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probability and its complement, bit for bit as the slow exact reference
// (schwanz_alt.cpp) gives them: both builds, with Dekker's products and with fused
// multiply-adds where this processor has them.

#include "referenz.h"
#include "schwanz_alt.h"
#include "schwanzarten.h"
#include "statistik.h"
#include "zufallszeilen.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plenvokat::statistik;

namespace {

bool gleich(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Every build against the reference; the count of rows that differ, each said once.
std::size_t vergleichen(const std::vector<Messung>& zeilen)
{
    struct Art {
        const char* name;
        Wahrscheinlichkeiten (*rechnen)(const Messung&);
    };
    std::vector<Art> arten{{"wahrscheinlichkeiten", &wahrscheinlichkeiten}, {"ohnefma", &schwanzarten::ohnefma}};
    if (schwanzarten::fma_vorhanden()) {
        arten.push_back({"mitfma", &schwanzarten::mitfma});
    }
    std::size_t falsch = 0;
    for (const Messung& m : zeilen) {
        const Wahrscheinlichkeiten soll = alt::wahrscheinlichkeiten(m);
        for (const Art& art : arten) {
            const Wahrscheinlichkeiten ist = art.rechnen(m);
            if (!gleich(ist.wahrscheinlichkeit, soll.wahrscheinlichkeit) || !gleich(ist.irrtum, soll.irrtum)) {
                ADD_FAILURE() << art.name << " (" << m.k1 << ", " << m.k2 << ", " << std::hexfloat << m.t1 << ", "
                              << m.t2 << "): " << ist.wahrscheinlichkeit << ", " << ist.irrtum << "; the reference "
                              << soll.wahrscheinlichkeit << ", " << soll.irrtum << std::defaultfloat;
                ++falsch;
                break;
            }
        }
    }
    return falsch;
}

TEST(Schwanz, GespeicherteZeilen)
{
    std::vector<Messung> zeilen;
    for (const char* name : {"wahrscheinlichkeit.csv", "test.csv", "posterior.csv"}) {
        const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, name);
        ASSERT_FALSE(t.zeilen.empty()) << name;
        for (const auto& f : t.zeilen) {
            zeilen.push_back(referenz::messung(f));
        }
    }
    EXPECT_EQ(vergleichen(zeilen), 0U);
}

// Random pairs (zufallszeilen.h); PLENVOKAT_SCHWANZZEILEN sets their number (20000).
TEST(Schwanz, ZufaelligeZeilen)
{
    std::size_t anzahl = 20000;
    if (const char* wert = std::getenv("PLENVOKAT_SCHWANZZEILEN")) {
        std::from_chars(wert, wert + std::strlen(wert), anzahl);
    }
    EXPECT_EQ(vergleichen(referenz::zufallszeilen(anzahl)), 0U);
}

// The longest sums and the edges (zufallszeilen.h).
TEST(Schwanz, Grenzzeilen) { EXPECT_EQ(vergleichen(referenz::grenzzeilen()), 0U); }

}  // namespace
