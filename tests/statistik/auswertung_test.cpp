// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the stored references do not show: the zero counts, the direction of the ratio,
// the round trip of the quantiles, and what invalid input gives.

#include "statistik.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace plenvokat::statistik;

namespace {

constexpr double unendlich = std::numeric_limits<double>::infinity();

Vorgaben mit(Alternative alternative, double r0 = 1.0)
{
    Vorgaben v;
    v.alternative = alternative;
    v.verhaeltnis = r0;
    return v;
}

// P(rho <= r_q) = q, for the lower quantiles as they are, for the upper ones as 1 - q.
TEST(Posterior, Rundreise)
{
    const std::array<Messung, 12> paare{{{0, 0, 1, 1}, {0, 7, 1, 1}, {7, 0, 1, 1}, {12, 30, 1, 1}, {120, 35, 60, 10},
                                         {100, 100, 1, 1000}, {0, 100000, 1, 1}, {100000, 0, 1, 1},
                                         {100000, 100000, 3, 7}, {99000, 100000, 1e-300, 1e-296},
                                         {1, 100000, 1000, 1}, {50000, 3, 1e250, 1e262}}};
    for (const Messung& m : paare) {
        for (const double q : {0.025, 0.5, 0.975}) {
            const double r = quantil(m, q);
            ASSERT_TRUE(std::isfinite(r) && r > 0.0) << m.k1 << ", " << m.k2 << ": " << r;
            const double p = verteilung(m, r);
            // At 10^5 counts one step of r moves P by about 1e-14: the bound is near what a
            // double r can give.
            EXPECT_NEAR(p, q, 1e-12 * std::min(q, 1 - q))
                << "(" << m.k1 << ", " << m.k2 << ", " << m.t1 << ", " << m.t2 << ") q " << q << ": r " << r;
        }
    }
}

// Zero counts: the credible bounds stay finite; the confidence limit is unbounded on the
// side the data cannot bound; no count at all tests nothing.
TEST(Auswertung, Nullzaehlungen)
{
    const Auswertung nur_zweite = auswerten({0, 5, 1, 1}, mit(Alternative::zweiseitig));
    EXPECT_TRUE(std::isfinite(nur_zweite.verhaeltnis_oben));
    EXPECT_GT(nur_zweite.verhaeltnis_unten, 0.0);
    EXPECT_GT(nur_zweite.konfidenz_unten, 0.0);
    EXPECT_EQ(nur_zweite.konfidenz_oben, unendlich);

    const Auswertung nur_erste = auswerten({5, 0, 1, 1}, mit(Alternative::zweiseitig));
    EXPECT_GT(nur_erste.verhaeltnis_unten, 0.0);
    EXPECT_EQ(nur_erste.konfidenz_unten, 0.0);
    EXPECT_TRUE(std::isfinite(nur_erste.konfidenz_oben));

    for (const Alternative a : {Alternative::groesser, Alternative::kleiner, Alternative::zweiseitig}) {
        const Auswertung nichts = auswerten({0, 0, 60, 10}, mit(a, 2.0));
        EXPECT_EQ(nichts.p_exakt, 1.0);
        EXPECT_EQ(nichts.p_mitte, 0.5);
        EXPECT_EQ(nichts.konfidenz_unten, 0.0);
        EXPECT_EQ(nichts.konfidenz_oben, unendlich);
        // Flat priors alone: the median is the ratio of the times, t1 / t2.
        EXPECT_DOUBLE_EQ(nichts.verhaeltnis, 6.0);
    }
}

// The ratio is the second rate over the first: swapping the pairs and inverting r0 swaps
// the alternatives and inverts the intervals.
TEST(Auswertung, RichtungDesVerhaeltnisses)
{
    const std::array<Messung, 4> paare{{{12, 30, 1, 1}, {120, 35, 60, 10}, {0, 9, 2, 3}, {4000, 4500, 1, 1000}}};
    for (const Messung& m : paare) {
        const Messung umgekehrt{m.k2, m.k1, m.t2, m.t1};
        const Auswertung a = auswerten(m, mit(Alternative::groesser, 2.0));
        const Auswertung b = auswerten(umgekehrt, mit(Alternative::kleiner, 0.5));
        EXPECT_NEAR(a.p_exakt, b.p_exakt, 1e-14 * a.p_exakt);
        EXPECT_NEAR(a.p_mitte, b.p_mitte, 1e-14 * a.p_mitte);
        EXPECT_NEAR(a.konfidenz_unten, 1 / b.konfidenz_oben, 1e-14 * a.konfidenz_unten);
        EXPECT_NEAR(a.verhaeltnis_unten, 1 / b.verhaeltnis_oben, 1e-14 * a.verhaeltnis_unten);
        EXPECT_NEAR(a.verhaeltnis, 1 / b.verhaeltnis, 1e-14 * a.verhaeltnis);
        EXPECT_EQ(a.wahrscheinlichkeit, b.irrtum);
    }
}

// For equal times and r0 = 1, 1 - P is the one-sided mid-p; for unequal times it is not.
TEST(Auswertung, IrrtumIstMittlererPBeiGleichenZeiten)
{
    for (const Messung m : {Messung{12, 30, 5, 5}, Messung{0, 60, 1, 1}, Messung{700, 650, 2, 2}, Messung{3, 3, 1, 1}}) {
        const Auswertung a = auswerten(m, mit(Alternative::groesser));
        EXPECT_NEAR(a.p_mitte, a.irrtum, 1e-14 * a.irrtum) << m.k1 << ", " << m.k2;
    }
    const Auswertung ungleich = auswerten({120, 35, 60, 10}, mit(Alternative::groesser));
    EXPECT_GT(std::fabs(ungleich.p_mitte - ungleich.irrtum), 1e-4);
}

// Invalid input gives NaN everywhere, never an exception; numbers not asked for are NaN.
TEST(Auswertung, UngueltigUndNichtVerlangt)
{
    Vorgaben schlecht[5];
    schlecht[0].glaubwuerdigkeit = 1.0;
    schlecht[1].konfidenz = 0.0;
    schlecht[2].verhaeltnis = 0.0;
    schlecht[3].verhaeltnis = std::numeric_limits<double>::quiet_NaN();
    schlecht[4].alternative = static_cast<Alternative>(7);
    for (const Vorgaben& v : schlecht) {
        EXPECT_FALSE(gueltig(v));
        EXPECT_TRUE(std::isnan(auswerten({12, 30, 1, 1}, v).p_exakt));
    }
    for (const Messung& m : {Messung{-1, 3, 1, 1}, Messung{1, 3, 0, 1}, Messung{1, 3, 1, unendlich}}) {
        EXPECT_FALSE(gueltig(m));
        const Auswertung a = auswerten(m);
        EXPECT_TRUE(std::isnan(a.wahrscheinlichkeit) && std::isnan(a.verhaeltnis) && std::isnan(a.p_mitte));
        EXPECT_TRUE(std::isnan(quantil(m, 0.5)) && std::isnan(verteilung(m, 1.0)));
    }
    EXPECT_TRUE(std::isnan(quantil({1, 1, 1, 1}, 1.0)));

    Vorgaben nur_test;
    nur_test.intervall = false;
    const Auswertung a = auswerten({12, 30, 1, 1}, nur_test);
    EXPECT_TRUE(std::isnan(a.verhaeltnis) && std::isnan(a.verhaeltnis_unten) && std::isnan(a.verhaeltnis_oben));
    EXPECT_FALSE(std::isnan(a.p_exakt));
    Vorgaben nur_intervall;
    nur_intervall.test = false;
    const Auswertung b = auswerten({12, 30, 1, 1}, nur_intervall);
    EXPECT_TRUE(std::isnan(b.p_exakt) && std::isnan(b.p_mitte) && std::isnan(b.konfidenz_unten));
    EXPECT_FALSE(std::isnan(b.verhaeltnis));
}

// The largest counts and the widest times still give numbers in range.
TEST(Auswertung, Extreme)
{
    constexpr std::int32_t groesste = std::numeric_limits<std::int32_t>::max();
    const std::array<Messung, 4> paare{{{groesste, groesste, 1, 1}, {0, groesste, 1e-300, 1e300},
                                        {groesste, 0, 1e300, 1e-300}, {1, 2, 1e-300, 1e-300}}};
    for (const Messung& m : paare) {
        for (const Alternative alt : {Alternative::groesser, Alternative::kleiner, Alternative::zweiseitig}) {
            const Auswertung a = auswerten(m, mit(alt, 2.0));
            for (const double p : {a.wahrscheinlichkeit, a.irrtum, a.p_exakt, a.p_mitte}) {
                EXPECT_TRUE(p >= 0.0 && p <= 1.0) << m.k1 << ", " << m.k2 << ": " << p;
            }
            EXPECT_LE(a.verhaeltnis_unten, a.verhaeltnis);
            EXPECT_LE(a.verhaeltnis, a.verhaeltnis_oben);
            EXPECT_LE(a.konfidenz_unten, a.konfidenz_oben);
        }
    }
}

}  // namespace
