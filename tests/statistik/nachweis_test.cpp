// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reporting quantities: DIN ISO 11929 against the standard's worked example and
// mpmath's values (tests/statistik/nachweis_erzeugen.py), the exact counterparts and the
// one-sample test against their definitions and R, the power against enumeration.

#include "nachweis.h"
#include "planung.h"
#include "referenz.h"
#include "statistik.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

using namespace plenvokat::statistik;

namespace {

// The level whose normal quantile is exactly k, as the standard's example rounds it.
double stufe(double k) { return std::erfc(k / std::sqrt(2.0)) / 2.0; }

// Two values agree to n significant digits when both round to the same n-digit text.
::testing::AssertionResult stellen(double ist, double soll, int n)
{
    const double schritt = std::pow(10.0, std::floor(std::log10(std::fabs(soll))) - (n - 1));
    if (std::fabs(ist - soll) <= schritt / 2.0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ist << " is not " << soll << " to " << n << " digits";
}

TEST(Nachweis, BeispielDerNorm)
{
    // Alpha activity in a liquid: 0.5 L, efficiency 0.3, chemical yield 0.6.
    Nachweisvorgaben v;
    v.alpha = v.beta = stufe(1.645);
    v.kalibrierung = 1.0 / (0.5 * 0.3 * 0.6);
    v.kalibrierung_unsicherheit = 0.19909;
    const Messung m{41782, 2591, 7200.0, 360.0};
    const Kennwerte k = kennwerte(m, v);
    EXPECT_TRUE(stellen(k.nettowert, 15.4907, 6));
    EXPECT_TRUE(stellen(k.unsicherheit, 3.4755, 5));
    EXPECT_TRUE(stellen(k.erkennungsgrenze, 2.3779, 5));
    EXPECT_TRUE(stellen(k.nachweisgrenze, 5.4208, 5));
    EXPECT_TRUE(k.erkannt);
    v.kalibrierung = 1.0;
    v.kalibrierung_unsicherheit = 0.0;
    const Kennwerte netto = kennwerte(m, v);
    EXPECT_TRUE(stellen(netto.nettowert, 1.39417, 6));
    EXPECT_TRUE(stellen(netto.unsicherheit, 0.144216, 6));
}

TEST(Nachweis, ZweihundertFaelleWieMpmath)
{
    const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, "nachweis.csv");
    ASSERT_EQ(t.zeilen.size(), 200U);
    const std::array<std::pair<const char*, double Kennwerte::*>, 8> spalten{{
        {"nettowert", &Kennwerte::nettowert},
        {"unsicherheit", &Kennwerte::unsicherheit},
        {"erkennungsgrenze", &Kennwerte::erkennungsgrenze},
        {"nachweisgrenze", &Kennwerte::nachweisgrenze},
        {"schaetzwert", &Kennwerte::schaetzwert},
        {"schaetzwert_unsicherheit", &Kennwerte::schaetzwert_unsicherheit},
        {"ueberdeckung_unten", &Kennwerte::ueberdeckung_unten},
        {"ueberdeckung_oben", &Kennwerte::ueberdeckung_oben},
    }};
    std::size_t ohne_grenze = 0;
    for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
        const auto& f = t.zeilen[i];
        const auto zahl = [&](const char* name) { return referenz::zahl(f[t.spalte(name)]); };
        Nachweisvorgaben v;
        v.alpha = zahl("alpha");
        v.beta = zahl("beta");
        v.ueberdeckung = zahl("ueberdeckung");
        v.kalibrierung = zahl("w");
        v.kalibrierung_unsicherheit = zahl("urel");
        const bool bekannt = f[t.spalte("k1")].empty();
        const std::int32_t k2 = referenz::ganzzahl(f[t.spalte("k2")]);
        const Kennwerte k = bekannt ? kennwerte(Nullratenmessung{k2, zahl("t2"), zahl("nullrate")}, v)
                                    : kennwerte(Messung{referenz::ganzzahl(f[0]), k2, zahl("t1"), zahl("t2")}, v);
        for (const auto& [name, wert] : spalten) {
            const double soll = zahl(name);
            if (std::isnan(soll)) {
                EXPECT_TRUE(std::isnan(k.*wert)) << "row " << i << " " << name;
                ++ohne_grenze;
                continue;
            }
            // 1e-12 of the quantity or of u, since values near 0 are differences.
            EXPECT_LE(std::fabs(k.*wert - soll), 1e-12 * std::max(std::fabs(soll), k.unsicherheit))
                << "row " << i << " " << name << ": " << k.*wert << " against " << soll;
        }
        EXPECT_EQ(k.erkannt, f[t.spalte("erkannt")] == "1") << "row " << i;
    }
    EXPECT_GT(ohne_grenze, 0U);  // the table holds cases without a detection limit
}

// None exists when k_(1-beta) u_rel(w) >= 1: the detection limit would need more than
// the whole uncertainty of w.
TEST(Nachweis, NachweisgrenzeNurUnterDerSchranke)
{
    Nachweisvorgaben v;
    v.beta = stufe(2.0);
    const Messung m{100, 120, 10.0, 10.0};
    for (const auto& [urel, da] : std::array<std::pair<double, bool>, 4>{{{0.0, true}, {0.4999, true}, {0.5, false}, {0.7, false}}}) {
        v.kalibrierung_unsicherheit = urel;
        const Kennwerte k = kennwerte(m, v);
        EXPECT_EQ(std::isfinite(k.nachweisgrenze), da) << urel;
        EXPECT_TRUE(std::isfinite(k.erkennungsgrenze)) << urel;
        EXPECT_EQ(std::isfinite(nachweisgrenze(10.0, 10.0, 10.0, v)), da) << urel;
    }
    // Near the bound the limit grows without end.
    v.kalibrierung_unsicherheit = 0.4999;
    EXPECT_GT(kennwerte(m, v).nachweisgrenze, 1000.0 * kennwerte(m, Nachweisvorgaben{0.05, v.beta}).nachweisgrenze);
}

// Far below 0, y / u < -37, Phi(y / u) underflows; the coverage interval stays finite,
// near (0, u (ln(2 / gamma)) / |z|). References: mpmath 1.2.1, 60 digits, in logs.
TEST(Nachweis, UeberdeckungWeitUnterNull)
{
    struct Fall {
        std::int32_t k1, k2;
        double ueberdeckung, unten, oben;
    };
    for (const Fall& f : std::array<Fall, 4>{{{1400, 0, 0.95, 0.025299534180013972, 3.6814167543614567},
                                              {3118, 18, 0.95, 0.025603365922787017, 3.7282610210515154},
                                              {41782, 2591, 0.68, 0.19740093071288122, 2.0747782914965217},
                                              {10000000, 0, 0.95, 0.025317805420460279, 3.6888784048350434}}}) {
        Nachweisvorgaben v;
        v.ueberdeckung = f.ueberdeckung;
        const Kennwerte k = kennwerte(Messung{f.k1, f.k2}, v);
        EXPECT_NEAR(k.ueberdeckung_unten, f.unten, 1e-13 * f.unten) << f.k1;
        EXPECT_NEAR(k.ueberdeckung_oben, f.oben, 1e-13 * f.oben) << f.k1;
        EXPECT_GT(k.schaetzwert, k.ueberdeckung_unten) << f.k1;
    }
    // No step where the two ways meet, at y / u = -37 (k1 = 1369, k2 = 0): the curvature
    // across it as beside it.
    std::array<double, 4> l{};
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = kennwerte(Messung{static_cast<std::int32_t>(1368 + i), 0}).ueberdeckung_unten;
    }
    const double ueber = l[2] - 2.0 * l[1] + l[0];
    const double daneben = l[3] - 2.0 * l[2] + l[1];
    EXPECT_NEAR(ueber, daneben, 0.05 * std::fabs(daneben));
}

TEST(Nachweis, SehrKurzeUndLangeZeiten)
{
    // Rates scale as 1 / t: at times 2^e every limit is the one at time 1 times 2^-e,
    // bit for bit, also where k / t^2 alone would overflow or underflow.
    Nachweisvorgaben v;
    v.kalibrierung_unsicherheit = 0.1;
    const Messung eins{12, 30, 1.0, 0.5};
    const Kennwerte k = kennwerte(eins, v);
    const double dn = exaktegrenzen(eins, v).nachweisgrenze;
    for (const int e : {-600, -200, 0, 300, 900}) {
        const Messung m{12, 30, std::ldexp(1.0, e), std::ldexp(0.5, e)};
        const Kennwerte s = kennwerte(m, v);
        for (const auto& [ist, soll] : {std::pair{s.nettowert, k.nettowert}, {s.unsicherheit, k.unsicherheit},
                                        {s.erkennungsgrenze, k.erkennungsgrenze},
                                        {s.nachweisgrenze, k.nachweisgrenze}, {s.schaetzwert, k.schaetzwert},
                                        {s.schaetzwert_unsicherheit, k.schaetzwert_unsicherheit},
                                        {s.ueberdeckung_unten, k.ueberdeckung_unten},
                                        {s.ueberdeckung_oben, k.ueberdeckung_oben}}) {
            EXPECT_EQ(ist, std::ldexp(soll, -e)) << "2^" << e;
        }
        EXPECT_EQ(s.erkannt, k.erkannt);
        EXPECT_NEAR(exaktegrenzen(m, v).nachweisgrenze, std::ldexp(dn, -e), std::ldexp(dn, -e) * 1e-9) << "2^" << e;
    }
}

TEST(Nachweis, UngueltigeEingabeGibtNaN)
{
    const Messung m{10, 20, 1.0, 1.0};
    for (const Nachweisvorgaben& v : std::array<Nachweisvorgaben, 6>{{{0.0}, {1.0}, {0.05, 0.0}, {0.05, 0.05, 1.0},
                                                                      {0.05, 0.05, 0.95, 0.0},
                                                                      {0.05, 0.05, 0.95, 1.0, -0.1}}}) {
        EXPECT_FALSE(gueltig(v));
        EXPECT_TRUE(std::isnan(kennwerte(m, v).erkennungsgrenze));
        EXPECT_TRUE(std::isnan(exaktegrenzen(m, v).nachweisgrenze));
    }
    EXPECT_TRUE(std::isnan(kennwerte(Nullratenmessung{3, 1.0, -1.0}).nettowert));
}

// --- The exact counterparts ------------------------------------------------------

TEST(Nachweis, ExakteErkennungsgrenzeIstDieKleinsteZahl)
{
    struct Fall {
        Messung m;
        double alpha;
    };
    for (const Fall& f : std::array<Fall, 5>{{{{41782, 0, 7200.0, 360.0}, 0.05},
                                              {{0, 0, 60.0, 10.0}, 0.05},
                                              {{12, 0, 1.0, 1.0}, 0.01},
                                              {{120, 0, 60.0, 10.0}, 0.05},
                                              {{5, 0, 1.0, 3.0}, 0.2}}}) {
        Nachweisvorgaben v;
        v.alpha = f.alpha;
        v.kalibrierung = 2.0;
        const Exaktegrenzen g = exaktegrenzen(f.m, v);
        const auto bei = [&](std::int64_t k2) { return Messung{f.m.k1, static_cast<std::int32_t>(k2), f.m.t1, f.m.t2}; };
        ASSERT_GE(g.erkennungszahl, 0);
        EXPECT_LT(irrtum(bei(g.erkennungszahl)), f.alpha);
        if (g.erkennungszahl > 0) {
            EXPECT_GE(irrtum(bei(g.erkennungszahl - 1)), f.alpha);
        }
        EXPECT_DOUBLE_EQ(g.erkennungsgrenze, 2.0 * (static_cast<double>(g.erkennungszahl) / f.m.t2 - f.m.k1 / f.m.t1));
        Vorgaben test;
        test.intervall = false;
        EXPECT_LT(auswerten(bei(g.testzahl), test).p_exakt, f.alpha);
        EXPECT_GE(auswerten(bei(g.testzahl - 1), test).p_exakt, f.alpha);
        // The test's p-value counts the observed pair whole: it needs at least as much.
        EXPECT_GE(g.testzahl, g.erkennungszahl);
    }
}

// Poisson(mu) probabilities for 0 ... n, summed directly.
std::vector<double> poisson(double mu, int n)
{
    std::vector<double> p(static_cast<std::size_t>(n) + 1);
    if (mu == 0.0) {
        p[0] = 1.0;
        return p;
    }
    for (int k = 0; k <= n; ++k) {
        p[static_cast<std::size_t>(k)] = std::exp(-mu + k * std::log(mu) - std::lgamma(k + 1.0));
    }
    return p;
}

// The rule's verdict on one pair, from the library's own tails.
bool verwirft(Regel regel, double alpha, const Messung& m)
{
    if (regel == Regel::wahrscheinlichkeit) {
        return irrtum(m) < alpha;
    }
    Vorgaben v;
    v.intervall = false;
    const Auswertung a = auswerten(m, v);
    return (regel == Regel::exakt ? a.p_exakt : a.p_mitte) < alpha;
}

// The power by enumeration of every pair with both counts up to n.
double abgezaehlt(Regel regel, double alpha, double t1, double t2, double mu1, double mu2, int n)
{
    const std::vector<double> p1 = poisson(mu1, n);
    const std::vector<double> p2 = poisson(mu2, n);
    double summe = 0.0;
    for (int k1 = 0; k1 <= n; ++k1) {
        for (int k2 = 0; k2 <= n; ++k2) {
            if (verwirft(regel, alpha, {k1, k2, t1, t2})) {
                summe += p1[static_cast<std::size_t>(k1)] * p2[static_cast<std::size_t>(k2)];
            }
        }
    }
    return summe;
}

TEST(Planung, MachtWieAbgezaehlt)
{
    struct Fall {
        double t1, t2, mu1, mu2;
    };
    // Expected counts up to 12, so that 60 counts leave less than 1e-20 of the mass.
    const std::array<Fall, 7> faelle{{{1.0, 1.0, 3.0, 6.0},
                                      {1.0, 1.0, 5.0, 5.0},
                                      {60.0, 10.0, 12.0, 3.0},
                                      {60.0, 10.0, 12.0, 2.0},
                                      {2.0, 7.0, 4.0, 11.0},
                                      {1.0, 0.01, 2.0, 0.5},
                                      {1.0, 1.0, 0.0, 4.0}}};
    for (const Regel regel : {Regel::wahrscheinlichkeit, Regel::exakt, Regel::mitte}) {
        for (const double alpha : {0.05, 0.2}) {
            for (const Fall& f : faelle) {
                const double soll = abgezaehlt(regel, alpha, f.t1, f.t2, f.mu1, f.mu2, 60);
                EXPECT_NEAR(erkennungswahrscheinlichkeit(regel, alpha, f.t1, f.t2, f.mu1, f.mu2), soll, 1e-13)
                    << static_cast<int>(regel) << " " << alpha << " " << f.t1 << " " << f.t2 << " " << f.mu1 << " "
                    << f.mu2;
            }
        }
    }
}

// The facts the design stands on: the rule's false alarms with unequal times, the power
// of the two examples, and its saw-tooth with t1 fixed.
TEST(Planung, FehlalarmUndSaegezahn)
{
    EXPECT_NEAR(macht(Regel::wahrscheinlichkeit, 0.05, 60.0, 10.0, 2.0, 2.0), 0.0604, 5e-5);
    EXPECT_LT(macht(Regel::wahrscheinlichkeit, 0.05, 15.77, 15.77, 10.0, 13.0), 0.8);
    EXPECT_GE(macht(Regel::wahrscheinlichkeit, 0.05, 15.78, 15.78, 10.0, 13.0), 0.8);
    const auto saege = [](double t2) { return macht(Regel::wahrscheinlichkeit, 0.05, 60.0, t2, 2.0, 3.0); };
    EXPECT_LT(saege(19.37), 0.8);
    EXPECT_GE(saege(19.38), 0.8);
    EXPECT_LT(saege(19.40), 0.8);
    EXPECT_GE(saege(19.46), 0.8);
    // Two narrow dips after 19.46, each by some 5e-5, which a grid of 0.01 misses.
    EXPECT_LT(saege(19.462), 0.8);
    EXPECT_LT(saege(19.5045), 0.8);
    EXPECT_GE(saege(19.505), 0.8);
    EXPECT_NEAR(saege(19.5045), abgezaehlt(Regel::wahrscheinlichkeit, 0.05, 60.0, 19.5045, 120.0, 3.0 * 19.5045, 250),
                1e-12);
    // With t2 -> 0 the flat prior recognises every pair: false alarms included.
    EXPECT_GT(macht(Regel::wahrscheinlichkeit, 0.05, 60.0, 0.001, 2.0, 2.0), 0.9);
}

// The power at or above the target at the time and on the way to twice it, below the
// target at 0.99 of it.
void beidseitig(double r1, double r2, const Planvorgaben& v, const Plan& p)
{
    ASSERT_EQ(p.stand, Planstand::gefunden);
    const auto bei = [&](double t) { return macht(v.regel, v.alpha, v.zeit1 > 0.0 ? v.zeit1 : t, t, r1, r2); };
    EXPECT_GE(p.macht, v.macht);
    EXPECT_DOUBLE_EQ(p.macht, bei(p.zeit2));
    for (int i = 0; i <= 2000; ++i) {
        const double t = p.zeit2 * (1.0 + i / 2000.0);
        ASSERT_GE(bei(t), v.macht) << "at " << t << " after " << p.zeit2;
    }
    EXPECT_LT(bei(0.99 * p.zeit2), v.macht) << p.zeit2;
}

TEST(Planung, DieBeispieleDerAufgabe)
{
    // Background 10/min, sample 13/min, equal times.
    const Plan gleich = planen(10.0, 13.0);
    EXPECT_DOUBLE_EQ(gleich.zeit2, 15.8);
    EXPECT_DOUBLE_EQ(gleich.zeit1, 15.8);
    EXPECT_LE(gleich.fehlalarm, 0.05);
    EXPECT_TRUE(std::isnan(gleich.zeit_beides));
    beidseitig(10.0, 13.0, {}, gleich);
    // Background 2/min over a fixed 60 min, sample 3/min: the power stays at 0.8 or above
    // only from 19.5045 on, so 19.6 to three digits.
    Planvorgaben fest;
    fest.zeit1 = 60.0;
    const Plan p = planen(2.0, 3.0, fest);
    EXPECT_DOUBLE_EQ(p.zeit2, 19.6);
    EXPECT_DOUBLE_EQ(p.zeit1, 60.0);
    EXPECT_NEAR(p.fehlalarm, 0.055, 5e-4);
    beidseitig(2.0, 3.0, fest, p);
    // Where the false alarms exceed alpha, the time from which on both hold.
    ASSERT_TRUE(std::isfinite(p.zeit_beides));
    EXPECT_GT(p.zeit_beides, p.zeit2);
    for (int i = 0; i <= 1000; ++i) {
        const double t = p.zeit_beides * (1.0 + i / 1000.0);
        ASSERT_LE(macht(Regel::wahrscheinlichkeit, 0.05, 60.0, t, 2.0, 2.0), 0.05) << t;
        ASSERT_GE(macht(Regel::wahrscheinlichkeit, 0.05, 60.0, t, 2.0, 3.0), 0.8) << t;
    }
}

TEST(Planung, JederPlanHaeltVonBeidenSeiten)
{
    struct Fall {
        double r1, r2;
        Planvorgaben v;
    };
    const std::array<Fall, 6> faelle{{{1.0, 1.5, {Regel::wahrscheinlichkeit, 0.05, 0.8, 0.0}},
                                      {10.0, 13.0, {Regel::exakt, 0.05, 0.9, 0.0}},
                                      {10.0, 13.0, {Regel::mitte, 0.01, 0.8, 0.0}},
                                      {10.0, 13.0, {Regel::wahrscheinlichkeit, 0.05, 0.8, 10.0}},
                                      {0.5, 2.0, {Regel::exakt, 0.05, 0.8, 30.0}},
                                      {100.0, 104.0, {Regel::wahrscheinlichkeit, 0.05, 0.5, 0.0}}}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.r1) + " " + std::to_string(f.r2) + " " + std::to_string(f.v.zeit1));
        beidseitig(f.r1, f.r2, f.v, planen(f.r1, f.r2, f.v));
    }
}

TEST(Planung, GrenzenDerSuche)
{
    EXPECT_EQ(planen(10.0, 10.0).stand, Planstand::ungueltig);
    EXPECT_EQ(planen(0.0, 1.0).stand, Planstand::ungueltig);
    EXPECT_EQ(planen(1.0, INFINITY).stand, Planstand::ungueltig);
    EXPECT_EQ(planen(1.0, 2.0, {Regel::exakt, 0.05, 1.0, 0.0}).stand, Planstand::ungueltig);
    // A difference of 1e-6 needs some 10^13 time units.
    EXPECT_EQ(planen(1.0, 1.000001).stand, Planstand::zu_lang);
    // A background counted for too short a time never gives the power: at most the
    // probability that K1 ~ Poisson(10) is at most 12, the counts k1 with
    // P(K <= k1) < 0.05 for K ~ Poisson(20): Q(13, 10) = 0.79155.
    for (const Regel regel : {Regel::wahrscheinlichkeit, Regel::exakt}) {
        const Plan p = planen(1.0, 2.0, {regel, 0.05, 0.8, 10.0});
        EXPECT_EQ(p.stand, Planstand::unerreichbar);
        EXPECT_NEAR(p.macht, 0.791556, 1e-6);
        EXPECT_NEAR(macht(regel, 0.05, 10.0, 1e5, 1.0, 2.0), 0.791556, 1e-3);
    }
}

TEST(Planung, ZeitFuerRichtwert)
{
    Nachweisvorgaben v;
    v.kalibrierung = 11.11;
    v.kalibrierung_unsicherheit = 0.1;
    for (const double zeit1 : {0.0, 7200.0}) {
        const double t = zeit_fuer_richtwert(5.8, 5.0, v, zeit1);
        ASSERT_TRUE(std::isfinite(t)) << zeit1;
        const auto grenze = [&](double s) { return nachweisgrenze(5.8, zeit1 > 0.0 ? zeit1 : s, s, v); };
        EXPECT_LE(grenze(t), 5.0);
        EXPECT_GT(grenze(0.99 * t), 5.0);
    }
    // With t1 fixed the limit cannot fall below its value at t2 -> infinity.
    EXPECT_TRUE(std::isnan(zeit_fuer_richtwert(5.8, 0.1, v, 100.0)));
    v.kalibrierung_unsicherheit = 0.7;
    EXPECT_TRUE(std::isnan(zeit_fuer_richtwert(5.8, 5.0, v)));
}

TEST(Nachweis, ExakteNachweisgrenze)
{
    Nachweisvorgaben v;
    v.kalibrierung = 3.0;
    for (const Messung& m : std::array<Messung, 3>{{{120, 0, 60.0, 10.0}, {0, 0, 10.0, 10.0}, {41782, 0, 7200.0, 360.0}}}) {
        const Exaktegrenzen g = exaktegrenzen(m, v);
        ASSERT_TRUE(std::isfinite(g.nachweisgrenze));
        const double r0 = m.k1 / m.t1;
        const auto erkannt = [&](double netto) {
            return erkennungswahrscheinlichkeit(Regel::wahrscheinlichkeit, v.alpha, m.t1, m.t2, r0 * m.t1,
                                                (r0 + netto / v.kalibrierung) * m.t2);
        };
        EXPECT_GE(erkannt(g.nachweisgrenze), 0.95);
        EXPECT_LT(erkannt(g.nachweisgrenze * (1.0 - 1e-9)), 0.95);
        EXPECT_GT(g.nachweisgrenze, g.erkennungsgrenze);
    }
}

// --- A known background rate -------------------------------------------------------

TEST(Nullrate, WieRUndMpmath)
{
    const referenz::Tabelle t = referenz::lesen(PLENVOKAT_STATISTIK_DATEN, "nullrate.csv");
    ASSERT_EQ(t.zeilen.size(), 60U);
    for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
        const auto& f = t.zeilen[i];
        const auto zahl = [&](const char* name) {
            const std::string& text = f[t.spalte(name)];
            return text == "Inf" ? INFINITY : referenz::zahl(text);
        };
        const Nullratenmessung m{referenz::ganzzahl(f[0]), zahl("t2"), zahl("nullrate")};
        Vorgaben v;
        const std::string& alternative = f[t.spalte("alternative")];
        v.alternative = alternative == "kleiner"      ? Alternative::kleiner
                        : alternative == "zweiseitig" ? Alternative::zweiseitig
                                                      : Alternative::groesser;
        v.konfidenz = zahl("konfidenz");
        const Nullratenauswertung a = auswerten(m, v);
        EXPECT_LE(referenz::abstand(a.p_exakt, zahl("r_p")), 1e-12) << "row " << i << " " << a.p_exakt;
        EXPECT_LE(referenz::abstand(a.konfidenz_unten, zahl("r_unten")), 1e-12) << "row " << i;
        EXPECT_LE(referenz::abstand(a.konfidenz_oben, zahl("r_oben")), 1e-12) << "row " << i;
        EXPECT_LE(referenz::abstand(a.wahrscheinlichkeit, zahl("wahrscheinlichkeit")), 1e-13) << "row " << i;
        EXPECT_LE(referenz::abstand(a.irrtum, zahl("irrtum")), 1e-13) << "row " << i;
    }
}

TEST(Nullrate, GrenzenMitBekannterRate)
{
    Nachweisvorgaben v;
    const Nullratenmessung m{0, 10.0, 5.0};
    const Exaktegrenzen g = exaktegrenzen(m, v);
    // The smallest count with P(k2 + 1, 50) < 0.05, and P(K >= c) = 0.95 at the limit.
    EXPECT_LT(auswerten(Nullratenmessung{static_cast<std::int32_t>(g.erkennungszahl), 10.0, 5.0}).irrtum, 0.05);
    EXPECT_GE(auswerten(Nullratenmessung{static_cast<std::int32_t>(g.erkennungszahl - 1), 10.0, 5.0}).irrtum, 0.05);
    const double mu = (5.0 + g.nachweisgrenze) * 10.0;
    EXPECT_NEAR(auswerten(Nullratenmessung{static_cast<std::int32_t>(g.erkennungszahl - 1), 10.0, mu / 10.0})
                    .wahrscheinlichkeit,
                0.05, 1e-12);
    // The ISO limits are those of a background counted for ever.
    const Kennwerte bekannt = kennwerte(Nullratenmessung{60, 10.0, 5.0});
    const Kennwerte lang = kennwerte(Messung{500000000, 60, 1e8, 10.0});
    EXPECT_NEAR(bekannt.erkennungsgrenze, lang.erkennungsgrenze, 1e-6);
    EXPECT_NEAR(bekannt.nachweisgrenze, lang.nachweisgrenze, 1e-6);
    EXPECT_NEAR(nachweisgrenze(5.0, INFINITY, 10.0), bekannt.nachweisgrenze, 1e-12);
}

}  // namespace
