// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rechnen on a state of the caller's own: without a hook the results of a run with one
// bit for bit, nothing touched outside the state, and threads side by side; the
// window's rechnen() the same run on its globals.
#include "rechenzustand.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

namespace plenvokat {
namespace {

int aufrufe = 0;

void zaehlen()
{
    ++aufrufe;
}

struct Paar {
    std::int32_t k1, k2;
};

constexpr std::array<Paar, 17> paare{{{0, 0},      {0, 1},      {1, 0},        {5, 10},         {10, 5},
                                       {100, 100},  {100, 0},    {0, 100},      {1000, 1000},    {2000, 0},
                                       {0, 2000},   {-385, 1000}, {1000, -100}, {3, 7},          {2500, 5},
                                       {0, 1'000'000}, {123'456, 120'000}}};

Rechenzustand mithaken(Paar p)
{
    Rechenzustand z;
    z.k1 = p.k1;
    z.k2 = p.k2;
    rechnen(z, zaehlen);
    return z;
}

Rechenzustand global(Paar p)
{
    rechenzustand.k1 = p.k1;
    rechenzustand.k2 = p.k2;
    rechnen();
    return rechenzustand;
}

void gleich(const Rechenzustand& a, const Rechenzustand& b)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.summe), std::bit_cast<std::uint64_t>(b.summe));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.glied), std::bit_cast<std::uint64_t>(b.glied));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.gliedwert), std::bit_cast<std::uint64_t>(b.gliedwert));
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

TEST(EigenerZustand, OhneHakenGleichDemLaufMitHaken)
{
    for (const Paar p : paare) {
        SCOPED_TRACE(::testing::Message() << p.k1 << ", " << p.k2);
        const Rechenzustand erwartet = mithaken(p);
        Rechenzustand z;
        z.k1 = p.k1;
        z.k2 = p.k2;
        rechnen(z);
        gleich(z, erwartet);
        Rechenzustand ohne;
        ohne.k1 = p.k1;
        ohne.k2 = p.k2;
        rechnen(ohne, nullptr);
        gleich(ohne, erwartet);
    }
}

TEST(EigenerZustand, DerGlobaleLaufIstDerLaufMitHakenAufDenGlobalen)
{
    for (const Paar p : paare) {
        SCOPED_TRACE(::testing::Message() << p.k1 << ", " << p.k2);
        aufrufe = 0;
        const Rechenzustand erwartet = mithaken(p);
        const int erwartetaufrufe = aufrufe;
        aufrufe = 0;
        nachrichtenverarbeitung = zaehlen;
        gleich(global(p), erwartet);
        nachrichtenverarbeitung = nullptr;
        EXPECT_EQ(aufrufe, erwartetaufrufe);
    }
}

// The window's hook is taken as it is set at each yield: one that unsets itself runs once.
TEST(EigenerZustand, DerGlobaleLaufNimmtDenHakenBeiJedemHalt)
{
    aufrufe = 0;
    nachrichtenverarbeitung = [] {
        ++aufrufe;
        nachrichtenverarbeitung = nullptr;
    };
    global({1000, 1000});
    EXPECT_EQ(aufrufe, 1);
    EXPECT_EQ(rechenzustand.n, 2001);
}

TEST(EigenerZustand, GibtNieAbUndLaesstDenGlobalenZustand)
{
    nachrichtenverarbeitung = nullptr;
    const Rechenzustand vorher = global({7, 3});
    aufrufe = 0;
    nachrichtenverarbeitung = zaehlen;
    Rechenzustand z;
    z.k1 = 5000;
    z.k2 = 4000;
    rechnen(z);
    nachrichtenverarbeitung = nullptr;
    EXPECT_EQ(aufrufe, 0);
    EXPECT_EQ(z.n, 9001);
    gleich(rechenzustand, vorher);
}

TEST(EigenerZustand, FaengtMitJedemStandNeuAn)
{
    Rechenzustand z;
    z.k1 = 1000;
    z.k2 = 1000;
    rechnen(z);
    Rechenzustand neu;
    neu.k1 = 5;
    neu.k2 = 10;
    z.k1 = 5;
    z.k2 = 10;
    rechnen(z);  // after another run, as a worker does row after row
    rechnen(neu);
    gleich(z, neu);
    EXPECT_EQ(z.summe, 0.8949432373046876);
    EXPECT_EQ(z.n, 88);
}

TEST(EigenerZustand, ThreadsNebeneinander)
{
    std::vector<Rechenzustand> erwartet;
    erwartet.reserve(paare.size());
    for (const Paar p : paare) {
        erwartet.push_back(mithaken(p));
    }
    constexpr int anzahl = 8;
    std::vector<std::vector<Rechenzustand>> ergebnisse(anzahl);
    std::vector<std::thread> threads;
    threads.reserve(anzahl);
    for (int t = 0; t < anzahl; ++t) {
        threads.emplace_back([t, &ergebnisse] {
            for (int runde = 0; runde < 3; ++runde) {
                ergebnisse[static_cast<std::size_t>(t)].clear();
                for (std::size_t i = 0; i < paare.size(); ++i) {
                    // Each thread in its own order.
                    const Paar p = paare[(i + static_cast<std::size_t>(t)) % paare.size()];
                    Rechenzustand z;
                    z.k1 = p.k1;
                    z.k2 = p.k2;
                    rechnen(z);
                    ergebnisse[static_cast<std::size_t>(t)].push_back(z);
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (std::size_t t = 0; t < anzahl; ++t) {
        for (std::size_t i = 0; i < paare.size(); ++i) {
            gleich(ergebnisse[t][i], erwartet[(i + t) % paare.size()]);
        }
    }
}

}  // namespace
}  // namespace plenvokat
