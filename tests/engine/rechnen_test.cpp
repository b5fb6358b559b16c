// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rechenzustand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace plenvokat {
namespace {

// The state of the runs here, and the hook they pass: a plain function, on which
// tests hang their actions.
Rechenzustand zustand;
std::function<void()> beiaufruf;
int aufrufe = 0;

void testverarbeitung()
{
    ++aufrufe;
    if (beiaufruf) {
        beiaufruf();
    }
}

class Reihe : public ::testing::Test {
protected:
    void SetUp() override
    {
        aufrufe = 0;
        beiaufruf = nullptr;
        zustand = Rechenzustand{};
    }
    void TearDown() override { beiaufruf = nullptr; }
    static void lauf(std::int32_t k1, std::int32_t k2, Nachrichtenverarbeitung hook = testverarbeitung)
    {
        zustand.k1 = k1;
        zustand.k2 = k2;
        rechnen(zustand, hook);
    }
};

struct Fall {
    std::int32_t k1;
    std::int32_t k2;
    double summe;
    std::int32_t n;
    int aufrufe;
};

std::ostream& operator<<(std::ostream& os, const Fall& f)
{
    return os << f.k1 << ", " << f.k2;
}

std::string zaehlname(std::int32_t k)
{
    return k < 0 ? "minus" + std::to_string(-static_cast<std::int64_t>(k)) : std::to_string(k);
}

std::string fallname(const ::testing::TestParamInfo<Fall>& info)
{
    return "k1_" + zaehlname(info.param.k1) + "_k2_" + zaehlname(info.param.k2);
}

class Reihenwerte : public Reihe, public ::testing::WithParamInterface<Fall> {};

TEST_P(Reihenwerte, SummeEndindexUndAufrufeStimmenGenau)
{
    const Fall f = GetParam();
    lauf(f.k1, f.k2);
    EXPECT_EQ(zustand.summe, f.summe);
    EXPECT_EQ(std::signbit(zustand.summe), std::signbit(f.summe));
    EXPECT_EQ(zustand.n, f.n);
    EXPECT_EQ(aufrufe, f.aufrufe);
    EXPECT_EQ(zustand.k1, f.k1);  // inputs are never changed
    EXPECT_EQ(zustand.k2, f.k2);
    EXPECT_FALSE(vorzeitig(zustand.n));
}

INSTANTIATE_TEST_SUITE_P(Zaehlwerte, Reihenwerte, ::testing::Values(
    Fall{0, 0, 0.5, 58, 1},  // the only call is at n = 0
    Fall{0, 1, 0.7499999999999999, 63, 1},
    Fall{1, 0, 0.25, 57, 1},
    Fall{1, 1, 0.5, 62, 1},
    Fall{5, 10, 0.8949432373046876, 88, 1},
    Fall{10, 5, 0.10505676269531249, 68, 1},
    Fall{100, 100, 0.5, 201, 1},
    Fall{100, 0, 3.944304526105059e-31, 101, 1},
    Fall{0, 100, 0.9999999999999997, 262, 1},
    Fall{1000, 1000, 0.5000000000000041, 2001, 5},
    Fall{2000, 0, 0.0, 2001, 5},  // the whole probability underflows
    Fall{0, 2000, 1.0000000000000075, 2575, 5},
    Fall{10'000'000, 0, 0.0, 10'000'001, 20'001},  // deepest range extension
    Fall{0, 10'000'000, 1.0000000000014049, 10'035'876, 20'036},
    Fall{10'000'000, 9'999'999, 0.49991079379573194, 20'000'000, 40'000},
    Fall{10'000'000, 10'000'000, 0.500000000000702, 20'000'001, 40'001}),
    fallname);

// A negative count runs its phase zero times: the result is that of count 0.
INSTANTIATE_TEST_SUITE_P(NegativeZaehlwerte, Reihenwerte, ::testing::Values(
    Fall{-1, 0, 0.5, 58, 1},
    Fall{0, -1, 0.5, 58, 1},
    Fall{3, -5, 0.0625, 55, 1},
    Fall{-100, 1000, 1.0000000000000073, 1420, 3},
    Fall{-300, 1000, 1.0000000000000073, 1420, 3},
    Fall{-385, 1000, 1.0000000000000073, 1420, 3},  // the signed sum would stop before the peak
    Fall{1000, -100, 4.666318092516103e-302, 1001, 3},  // the signed sum would stop at 901
    Fall{-99'999'999, 10'000'000, 1.0000000000014049, 10'035'876, 20'036},
    Fall{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 0.5, 58, 1}),
    fallname);

TEST_F(Reihe, NegativeZaehlwerteGebenGenauDasErgebnisVonNull)
{
    lauf(0, 1000);
    const double summenull = zustand.summe;
    const std::int32_t nnull = zustand.n;
    lauf(-385, 1000);
    EXPECT_EQ(zustand.summe, summenull);
    EXPECT_EQ(zustand.n, nnull);
    lauf(1000, 0);
    const double summeeins = zustand.summe;
    lauf(1000, -100);
    EXPECT_EQ(zustand.summe, summeeins);
    EXPECT_EQ(zustand.n, 1001);
}

TEST_F(Reihe, OhneVerarbeitungLaeuftDieReiheOhneAufruf)
{
    lauf(1000, 1000, nullptr);
    EXPECT_EQ(aufrufe, 0);
    EXPECT_EQ(zustand.summe, 0.5000000000000041);
    EXPECT_EQ(zustand.n, 2001);
}

TEST_F(Reihe, AufrufeNurAnJedemTausendstenSchrittJederPhase)
{
    struct Stelle {
        std::int32_t j, i, n;
    };
    std::vector<Stelle> stellen;
    beiaufruf = [&] { stellen.push_back({zustand.j, zustand.i, zustand.n}); };
    lauf(2000, 3500);
    ASSERT_GE(stellen.size(), 6U);
    // k2 phase: j = 1000, 2000, 3000 while i = 0 and n = -1 (reset value)
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(stellen[s].j, 1000 * static_cast<std::int32_t>(s + 1));
        EXPECT_EQ(stellen[s].i, 0);
        EXPECT_EQ(stellen[s].n, -1);
    }
    EXPECT_EQ(stellen[3].i, 1000);
    EXPECT_EQ(stellen[4].i, 2000);
    for (std::size_t s = 5; s < stellen.size(); ++s) {
        EXPECT_EQ(stellen[s].n, 1000 * static_cast<std::int32_t>(s - 5));
    }
}

struct Verschachtelt {
    const char* name;
    std::int32_t k1, k2;            // outer run
    std::function<bool()> stelle;   // where the nested run starts
    std::int32_t innenk1, innenk2;  // nested run
    double innensumme;
    std::int32_t innenn;
    double aussensumme;
    std::int32_t aussenn;
};

class VerschachtelteLaeufe : public Reihe, public ::testing::WithParamInterface<Verschachtelt> {};

TEST_P(VerschachtelteLaeufe, DerUnterbrocheneLaufEndetMitDemErgebnisDesInneren)
{
    const Verschachtelt& f = GetParam();
    bool gestartet = false;
    double innensumme = -1.0;
    std::int32_t innenn = -1;
    beiaufruf = [&] {
        if (!gestartet && f.stelle()) {
            gestartet = true;
            lauf(f.innenk1, f.innenk2);
            innensumme = zustand.summe;
            innenn = zustand.n;
        }
    };
    lauf(f.k1, f.k2);
    ASSERT_TRUE(gestartet);
    EXPECT_EQ(innensumme, f.innensumme);
    EXPECT_EQ(innenn, f.innenn);
    EXPECT_EQ(zustand.summe, f.aussensumme);
    EXPECT_EQ(zustand.n, f.aussenn);
    EXPECT_EQ(zustand.k1, f.innenk1);
    EXPECT_EQ(zustand.k2, f.innenk2);
}

INSTANTIATE_TEST_SUITE_P(Faelle, VerschachtelteLaeufe, ::testing::Values(
    // interrupted in the k2 phase: one more term, far below 1e-18
    Verschachtelt{"ImK2Teil", 5, 2500, [] { return zustand.j == 1000 && zustand.n == -1; },
                  3, 7, 0.8867187500000003, 81, 0.8867187500000003, 82},
    // interrupted in the series: the nested final state ends it at once
    Verschachtelt{"InDerReihe", 3, 7, [] { return zustand.n == 0; },
                  5, 10, 0.8949432373046876, 88, 0.8949432373046876, 88},
    // the stop test after the yield compares with the nested counts, not the outer 5000
    Verschachtelt{"InDerReiheKleinereZaehlwerte", 0, 5000, [] { return zustand.n == 0; },
                  0, 0, 0.5, 58, 0.5, 58},
    // a negative nested count also ends the outer run after one more term
    Verschachtelt{"NegativInnen", 5, 2500, [] { return zustand.j == 1000 && zustand.n == -1; },
                  -385, 1000, 1.0000000000000073, 1420, 1.0000000000000073, 1421}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reihe, ZweiVerschachtelteEbenenHaengenJeEinGliedAn)
{
    int tiefe = 0;
    beiaufruf = [&] {
        if (zustand.j == 1000 && zustand.n == -1) {
            if (tiefe == 0) {
                tiefe = 1;
                lauf(1, 2000);  // interrupted again at its own j = 1000
            } else if (tiefe == 1) {
                tiefe = 2;
                lauf(0, 0);
            }
        }
    };
    lauf(1, 3000);
    EXPECT_EQ(tiefe, 2);
    EXPECT_EQ(zustand.k2, 0);
    EXPECT_EQ(zustand.n, 58 + 2);  // 0, 0 ends at 58, each waiting level adds one term
    EXPECT_EQ(zustand.summe, 0.5);
}

// The first term of the series, as the yield sees it: 1.3e79 at range exponent -4, its
// true value 1.3e-321 and not 0. Scaling multiplies it out from exponent -4 on up.
TEST_F(Reihe, KleinesGliedAmRandDerNullIstNichtNull)
{
    std::int32_t exponent = 0;
    double gliedwert = -1.0;
    double erwartet = -1.0;
    beiaufruf = [&] {
        if (zustand.n == 0) {
            exponent = zustand.bereichsexponent;
            gliedwert = zustand.gliedwert;
            erwartet = zustand.glied * 1e-100 * 1e-100 * 1e-100 * 1e-100;
        }
    };
    lauf(70, 1400);
    EXPECT_EQ(exponent, -4);
    EXPECT_GT(gliedwert, 0.0);
    EXPECT_EQ(gliedwert, erwartet);
}

// Without a stop rule the series ends at its bound: terms 0 to 30,000,001.
TEST_F(Reihe, OhneAbbruchEndetDieReiheAnIhrerGrenze)
{
    beiaufruf = [] {
        if (zustand.n == 0) {
            zustand.k1 = reihengrenze;  // the stop rule cannot hold before the bound
        }
    };
    lauf(0, 0);
    EXPECT_EQ(zustand.n, reihengrenze + 1);
    EXPECT_TRUE(vorzeitig(zustand.n));
    EXPECT_EQ(aufrufe, reihengrenze / schritteproaufruf + 1);
    EXPECT_EQ(zustand.zaehler, 1 + zustand.n);
}

TEST_F(Reihe, EinVerschachtelterLaufAnDerGrenzeBeendetDenAeusserenDort)
{
    bool gestartet = false;
    beiaufruf = [&] {
        if (!gestartet && zustand.j == 1000) {
            gestartet = true;
            lauf(0, 0);  // runs into the bound through the seam below
        } else if (gestartet && zustand.n == 0 && zustand.k2 == 0) {
            zustand.k1 = reihengrenze;
        }
    };
    lauf(0, 1500);
    EXPECT_EQ(zustand.n, reihengrenze + 2);
}

struct Erweiterung {
    const char* name;
    double glied;
    double erwartet;
    std::int32_t exponent;
};

class Bereichserweiterung : public ::testing::TestWithParam<Erweiterung> {};

TEST_P(Bereichserweiterung, EinSchrittAnDenGrenzen)
{
    const Erweiterung& f = GetParam();
    Rechenzustand z;
    z.glied = f.glied;
    z.bereichsexponent = 0;
    bereichserweiterung(z);
    if (std::isnan(f.erwartet)) {
        EXPECT_TRUE(std::isnan(z.glied));
    } else {
        EXPECT_EQ(z.glied, f.erwartet);
    }
    EXPECT_EQ(z.bereichsexponent, f.exponent);
}

const double ueberoben = std::nextafter(1e100, 2e100);
const double unterunten = std::nextafter(1e-100, 0.0);

INSTANTIATE_TEST_SUITE_P(Grenzwerte, Bereichserweiterung, ::testing::Values(
    Erweiterung{"GenauOben", 1e100, 1e100, 0},  // the bounds themselves stay
    Erweiterung{"GenauUnten", 1e-100, 1e-100, 0},
    Erweiterung{"UeberOben", ueberoben, ueberoben * 1e-100, 1},  // scaled by the constant, not by 1/1e100
    Erweiterung{"UnterUnten", unterunten, unterunten * 1e100, -1},
    Erweiterung{"Eins", 1.0, 1.0, 0},
    Erweiterung{"Null", 0.0, 0.0, -1},
    Erweiterung{"NaN", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plenvokat
