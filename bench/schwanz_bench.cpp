// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probability and its complement, one row at a time: the slow exact reference
// (tests/statistik/schwanz_alt.cpp, the former code) against the library's builds, on the
// same rows in one run. Rows with counts up to 100, 1000, 10^5 and 10^7: the first count
// uniform up to the limit, the second near what it and the times expect, half with equal
// times (fixed seed). items_per_second is rows per second.
#include "schwanz_alt.h"
#include "schwanzarten.h"
#include "statistik.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace plenvokat::statistik;

std::vector<Messung> zeilen(std::int32_t bis)
{
    std::mt19937_64 zufall(37);
    std::uniform_int_distribution<std::int32_t> erste(0, bis);
    std::uniform_real_distribution<double> streuung(0.8, 1.2);
    std::vector<Messung> ergebnis;
    for (int i = 0; i < 4096; ++i) {
        const double t2 = i % 2 == 0 ? 1.0 : 1.0 / 6.0;
        const std::int32_t k1 = erste(zufall);
        const auto k2 = static_cast<std::int32_t>(k1 * t2 * streuung(zufall));
        ergebnis.push_back({k1, k2, 1.0, t2});
    }
    return ergebnis;
}

template <Wahrscheinlichkeiten (*rechnen)(const Messung&)>
void zeilenweise(benchmark::State& state)
{
    const std::vector<Messung> z = zeilen(static_cast<std::int32_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rechnen(z[i++ % z.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}

void bis(benchmark::internal::Benchmark* b) { b->ArgName("bis")->Arg(100)->Arg(1000)->Arg(100000)->Arg(10000000); }

BENCHMARK_TEMPLATE(zeilenweise, alt::wahrscheinlichkeiten)->Name("alt")->Apply(bis);
BENCHMARK_TEMPLATE(zeilenweise, wahrscheinlichkeiten)->Name("neu")->Apply(bis);
BENCHMARK_TEMPLATE(zeilenweise, schwanzarten::ohnefma)->Name("neu_ohnefma")->Apply(bis);

}  // namespace

BENCHMARK_MAIN();
