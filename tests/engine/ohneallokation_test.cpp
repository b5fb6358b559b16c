// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rechnen runs for minutes on the largest counts; it must not touch the heap.
#include "rechenzustand.h"
#include "stapel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {
std::atomic<long> allokationen{0};
}

void* operator new(std::size_t groesse)
{
    ++allokationen;
    if (void* p = std::malloc(groesse == 0 ? 1 : groesse)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replaced operator new takes its memory from malloc, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t /*groesse*/) noexcept
{
    std::free(p);
}

TEST(Speicher, RechnenAlloziertNichts)
{
    plenvokat::Rechenzustand z;
    z.k1 = 20'000;
    z.k2 = 30'000;
    const long vorher = allokationen.load();
    plenvokat::rechnen(z, [] {});
    EXPECT_EQ(allokationen.load(), vorher);
}

TEST(Speicher, RechnenAufEigenemZustandAlloziertNichts)
{
    plenvokat::Rechenzustand z;
    z.k1 = 20'000;
    z.k2 = 30'000;
    const long vorher = allokationen.load();
    plenvokat::rechnen(z);
    EXPECT_EQ(allokationen.load(), vorher);
}

TEST(Speicher, StapelrechnenAlloziertNichts)
{
    const plenvokat::Zaehlpaar paare[] = {{20'000, 30'000}, {5, 10}, {0, 0}, {3, 7}, {1000, 0}, {7, 7000}};
    plenvokat::Reihenergebnis ergebnisse[std::size(paare)];
    plenvokat::stapelrechnen(paare, ergebnisse);  // the first call chooses the instruction set
    const long vorher = allokationen.load();
    plenvokat::stapelrechnen(paare, ergebnisse);
    EXPECT_EQ(allokationen.load(), vorher);
}
