// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine keeps its counters in registers between yields, computes each factor
// as one multiplication and one division, and skips scaling steps that must give 0.
// Compared here, bit for bit, with the series run step by step as written: every
// factor as ((zaehler * glied) * 0.5) / divisor, every field updated in place, the
// scaling multiplied out until the product is 0. That second writing of the series
// repeats the engine's steps on purpose: it is the oracle.
#include "bits.h"
#include "rechenzustand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace plenvokat {
namespace {

struct Lauf {
    Rechenzustand z;
    std::int64_t aufrufe = 0;
};

Lauf wortgetreu(std::int32_t k1, std::int32_t k2)
{
    Lauf lauf;
    Rechenzustand& z = lauf.z;
    z.k1 = k1;
    z.k2 = k2;
    auto erweitern = [&z] {
        if (z.glied > 1e100) {
            z.glied = z.glied * 1e-100;
            z.bereichsexponent = z.bereichsexponent + 1;
        } else if (z.glied < 1e-100) {
            z.glied = z.glied * 1e100;
            z.bereichsexponent = z.bereichsexponent - 1;
        }
    };
    z.summe = 0.0;
    z.glied = 0.25;
    z.i = 0;
    z.j = 0;
    z.n = -1;
    z.zaehler = 1;
    z.nenner = 1;
    z.bereichsexponent = 0;
    while (z.j < z.k2) {
        z.j = z.j + 1;
        z.zaehler = z.zaehler + 1;
        z.glied = ((z.zaehler * z.glied) * 0.5) / z.j;
        erweitern();
        if (z.j % 1000 == 0) {
            ++lauf.aufrufe;
        }
    }
    while (z.i < z.k1) {
        z.i = z.i + 1;
        z.zaehler = z.zaehler + 1;
        z.nenner = z.nenner + 1;
        z.glied = ((z.zaehler * z.glied) * 0.5) / z.nenner;
        erweitern();
        if (z.i % 1000 == 0) {
            ++lauf.aufrufe;
        }
    }
    const std::int64_t summe = std::max<std::int64_t>(z.k1, 0) + std::max<std::int64_t>(z.k2, 0);
    do {
        z.n = z.n + 1;
        if (z.n > 0) {
            z.zaehler = z.zaehler + 1;
            z.nenner = z.nenner + 1;
            z.glied = ((z.zaehler * z.glied) * 0.5) / z.nenner;
            erweitern();
        }
        z.gliedwert = z.glied;
        // bereichsexponent never becomes positive. Once the product is +0 every
        // further factor leaves it +0, so the rest of the loop only counts.
        for (z.m = 0; z.m < -z.bereichsexponent;) {
            z.m = z.m + 1;
            z.gliedwert = z.gliedwert * 1e-100;
            if (z.gliedwert == 0.0) {
                z.m = -z.bereichsexponent;
            }
        }
        z.summe = z.summe + z.gliedwert;
        if (z.n % 1000 == 0) {
            ++lauf.aufrufe;
        }
        if (z.gliedwert < 1e-18 && summe < z.n) {
            break;
        }
    } while (z.n <= reihengrenze);
    return lauf;
}

std::int64_t aufrufe = 0;
void zaehlen()
{
    ++aufrufe;
}

struct Paar {
    std::int32_t k1, k2;
};

// Drawn once with a fixed seed, so that every run compares the same pairs.
std::vector<Paar> zaehlpaare()
{
    std::vector<Paar> paare = {
        // around the yields at 1000 steps
        {0, 999}, {0, 1000}, {1, 1000}, {999, 1}, {1000, 0}, {1000, 1000}, {1234, 5678}, {5678, 1234},
        // through the subnormal tail of the scaling (exponent -4 to -1) and beyond
        {300, 310}, {200, 0}, {250, 0}, {330, 0}, {1020, 0}, {1040, 0}, {1060, 0}, {1074, 0}, {1080, 0},
        {0, 200}, {0, 330}, {20'000, 0}, {0, 20'000}, {15'000, 15'001},
        // negative counts: a phase passed at once, a stop before the peak
        {-7, 1500}, {-385, 1000}, {1000, -100}, {-1, 0}, {0, -1}, {-99'999'999, 10'000'000},
        {-2'147'483'647 - 1, -2'147'483'647 - 1},
        // the largest counts the window hands over, in either field
        {10'000'000, 0}, {0, 10'000'000}, {10'000'000, 9'999'999}, {10'000'000, 10'000'000},
        // no stop rule before the bound: ends at n = 30,000,001
        {15'000'000, 15'000'000},
    };
    std::mt19937_64 zufall(20261220);
    while (paare.size() < 240) {
        paare.push_back({static_cast<std::int32_t>(zufall() % 100'001), static_cast<std::int32_t>(zufall() % 100'001)});
    }
    return paare;
}

class Wortgetreu : public ::testing::TestWithParam<Paar> {};

TEST_P(Wortgetreu, GleichBisAufsBit)
{
    const Paar p = GetParam();
    aufrufe = 0;
    Rechenzustand ist;
    ist.k1 = p.k1;
    ist.k2 = p.k2;
    rechnen(ist, zaehlen);
    const Lauf soll = wortgetreu(p.k1, p.k2);
    auto bits = [](double x) { return bitsvon(x); };
    EXPECT_EQ(bits(ist.summe), bits(soll.z.summe));
    EXPECT_EQ(bits(ist.gliedwert), bits(soll.z.gliedwert));
    EXPECT_EQ(bits(ist.glied), bits(soll.z.glied));
    EXPECT_EQ(ist.k1, soll.z.k1);
    EXPECT_EQ(ist.k2, soll.z.k2);
    EXPECT_EQ(ist.i, soll.z.i);
    EXPECT_EQ(ist.j, soll.z.j);
    EXPECT_EQ(ist.zaehler, soll.z.zaehler);
    EXPECT_EQ(ist.nenner, soll.z.nenner);
    EXPECT_EQ(ist.n, soll.z.n);
    EXPECT_EQ(ist.bereichsexponent, soll.z.bereichsexponent);
    EXPECT_EQ(ist.m, soll.z.m);
    EXPECT_EQ(aufrufe, soll.aufrufe);
}

INSTANTIATE_TEST_SUITE_P(Zaehlpaare, Wortgetreu, ::testing::ValuesIn(zaehlpaare()),
    [](const auto& info) {
        auto name = [](std::int32_t k) {
            return k < 0 ? "minus" + std::to_string(-static_cast<std::int64_t>(k)) : std::to_string(k);
        };
        return "k1_" + name(info.param.k1) + "_k2_" + name(info.param.k2) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace plenvokat
