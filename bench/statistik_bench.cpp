// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one pair's numbers: everything auswerten gives, and its two halves (the
// ratio's posterior; the test with its interval), at counts around 100 and 10^5.
#include "statistik.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace plenvokat::statistik;

// Pairs around the given count, half with equal times, the second count a little above
// or below what the first and the times expect (fixed seed).
std::vector<Messung> paare(std::int32_t um)
{
    std::mt19937_64 zufall(19);
    std::uniform_real_distribution<double> streuung(0.7, 1.3);
    std::vector<Messung> ergebnis;
    for (int i = 0; i < 256; ++i) {
        const double t2 = i % 2 == 0 ? 1.0 : 1.0 / 6.0;
        const auto k1 = static_cast<std::int32_t>(um * streuung(zufall));
        const auto k2 = static_cast<std::int32_t>(k1 * t2 * streuung(zufall));
        ergebnis.push_back({k1, k2, 1.0, t2});
    }
    return ergebnis;
}

// range(0): the count; range(1): 0 everything, 1 the posterior only, 2 the test only;
// range(2): the alternative.
void auswertung(benchmark::State& state)
{
    const std::vector<Messung> p = paare(static_cast<std::int32_t>(state.range(0)));
    Vorgaben v;
    v.intervall = state.range(1) != 2;
    v.test = state.range(1) != 1;
    v.alternative = static_cast<Alternative>(state.range(2));
    std::size_t i = 0;
    for (auto _ : state) {
        const Auswertung a = auswerten(p[i++ % p.size()], v);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(auswertung)
    ->ArgNames({"k", "teil", "alternative"})
    ->ArgsProduct({{100, 100000}, {0}, {0, 1, 2}})
    ->ArgsProduct({{100, 100000}, {1, 2}, {2}});

// The probability and its complement alone, as a table's row without --intervall or --test.
// At 10^7 counts the tail's sum has about 12 standard deviations of terms, 5e4.
void nur_wahrscheinlichkeit(benchmark::State& state)
{
    const std::vector<Messung> p = paare(static_cast<std::int32_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wahrscheinlichkeiten(p[i++ % p.size()]));
    }
}
BENCHMARK(nur_wahrscheinlichkeit)->Arg(100)->Arg(1000)->Arg(100000)->Arg(10000000);

}  // namespace

BENCHMARK_MAIN();
