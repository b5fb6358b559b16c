// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine keeps its counters in registers between yields and skips scaling steps
// that must give 0. Compared here, bit for bit, with the series run step by step
// as written: every multiplication by 1e-100 done, every field updated in place.
#include "rechenzustand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

namespace plenvokat {
namespace {

Rechenzustand wortgetreu(std::int32_t k1, std::int32_t k2)
{
    Rechenzustand z;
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
    }
    while (z.i < z.k1) {
        z.i = z.i + 1;
        z.zaehler = z.zaehler + 1;
        z.nenner = z.nenner + 1;
        z.glied = ((z.zaehler * z.glied) * 0.5) / z.nenner;
        erweitern();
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
        for (z.m = 1; z.m <= -z.bereichsexponent; ++z.m) {
            z.gliedwert = z.gliedwert * 1e-100;
        }
        z.summe = z.summe + z.gliedwert;
        if (z.gliedwert < 1e-18 && summe < z.n) {
            break;
        }
    } while (z.n <= reihengrenze);
    return z;
}

struct Paar {
    std::int32_t k1, k2;
};

class Wortgetreu : public ::testing::TestWithParam<Paar> {};

TEST_P(Wortgetreu, GleichBisAufsBit)
{
    const Paar p = GetParam();
    nachrichtenverarbeitung = nullptr;
    rechenzustand.k1 = p.k1;
    rechenzustand.k2 = p.k2;
    rechnen();
    const Rechenzustand soll = wortgetreu(p.k1, p.k2);
    const Rechenzustand& ist = rechenzustand;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ist.summe), std::bit_cast<std::uint64_t>(soll.summe));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ist.gliedwert), std::bit_cast<std::uint64_t>(soll.gliedwert));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ist.glied), std::bit_cast<std::uint64_t>(soll.glied));
    EXPECT_EQ(ist.n, soll.n);
    EXPECT_EQ(ist.i, soll.i);
    EXPECT_EQ(ist.j, soll.j);
    EXPECT_EQ(ist.zaehler, soll.zaehler);
    EXPECT_EQ(ist.nenner, soll.nenner);
    EXPECT_EQ(ist.bereichsexponent, soll.bereichsexponent);
}

// Around the yields at 1000 steps, through the subnormal tail (exponent -4 to -1),
// far into the range extension, and with a negative count.
INSTANTIATE_TEST_SUITE_P(Zaehlpaare, Wortgetreu, ::testing::Values(
    Paar{0, 999}, Paar{0, 1000}, Paar{1, 1000}, Paar{999, 1}, Paar{1000, 0}, Paar{1000, 1000},
    Paar{1234, 5678}, Paar{5678, 1234}, Paar{300, 310}, Paar{200, 0}, Paar{250, 0}, Paar{330, 0},
    Paar{1020, 0}, Paar{1040, 0}, Paar{1060, 0}, Paar{1074, 0}, Paar{1080, 0},
    Paar{0, 200}, Paar{0, 330}, Paar{20'000, 0}, Paar{0, 20'000}, Paar{15'000, 15'001}, Paar{-7, 1500}),
    [](const auto& info) {
        auto name = [](std::int32_t k) { return k < 0 ? "minus" + std::to_string(-k) : std::to_string(k); };
        return "k1_" + name(info.param.k1) + "_k2_" + name(info.param.k2);
    });

}  // namespace
}  // namespace plenvokat
