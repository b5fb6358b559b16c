// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rechnen on a state of the caller's own: without a hook the results of a run with one
// bit for bit, and threads side by side.
#include "rechenzustand.h"
#include "zustandsvergleich.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

namespace plenvokat {
namespace {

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
