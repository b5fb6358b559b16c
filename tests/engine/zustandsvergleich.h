// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Count pairs that reach every phase and both signs, the comparison of two states
// field by field, bit for bit, and a run with a counting hook.
#pragma once

#include "bits.h"
#include "rechenzustand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace plenvokat {

struct Paar {
    std::int32_t k1, k2;
};

inline constexpr std::array<Paar, 17> paare{{{0, 0},      {0, 1},      {1, 0},        {5, 10},         {10, 5},
                                       {100, 100},  {100, 0},    {0, 100},      {1000, 1000},    {2000, 0},
                                       {0, 2000},   {-385, 1000}, {1000, -100}, {3, 7},          {2500, 5},
                                       {0, 1'000'000}, {123'456, 120'000}}};

inline void gleich(const Rechenzustand& a, const Rechenzustand& b)
{
    EXPECT_EQ(bitsvon(a.summe), bitsvon(b.summe));
    EXPECT_EQ(bitsvon(a.glied), bitsvon(b.glied));
    EXPECT_EQ(bitsvon(a.gliedwert), bitsvon(b.gliedwert));
    EXPECT_EQ(a.k1, b.k1);
    EXPECT_EQ(a.k2, b.k2);
    EXPECT_EQ(a.i, b.i);
    EXPECT_EQ(a.j, b.j);
    EXPECT_EQ(a.zaehler, b.zaehler);
    EXPECT_EQ(a.nenner, b.nenner);
    EXPECT_EQ(a.n, b.n);
    EXPECT_EQ(a.bereichsexponent, b.bereichsexponent);
    EXPECT_EQ(a.m, b.m);
}

// A hook that counts its calls, and a run with it.
inline int aufrufe = 0;

inline void zaehlen()
{
    ++aufrufe;
}

inline Rechenzustand mithaken(Paar p)
{
    Rechenzustand z;
    z.k1 = p.k1;
    z.k2 = p.k2;
    rechnen(z, zaehlen);
    return z;
}

}  // namespace plenvokat
