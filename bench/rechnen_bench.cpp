// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rechnen against a bare loop of the same factor steps and range extensions,
// side by side for the largest counts.
#include "rechenzustand.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace plenvokat;

inline void schritt(double& glied, std::int32_t& exponent, std::int32_t zaehler, std::int32_t divisor)
{
    glied = ((static_cast<double>(zaehler) * glied) * 0.5) / static_cast<double>(divisor);
    if (glied > bereichsoben) {
        glied *= bereichsunten;
        ++exponent;
    } else if (glied < bereichsunten) {
        glied *= bereichsoben;
        --exponent;
    }
}

// The factor steps alone: k2 phase, k1 phase, series up to the final index.
double blankeschleife(std::int32_t k1, std::int32_t k2, std::int32_t endn)
{
    double glied = 0.25;
    std::int32_t exponent = 0;
    std::int32_t zaehler = 1;
    std::int32_t nenner = 1;
    for (std::int32_t j = 1; j <= k2; ++j) {
        schritt(glied, exponent, ++zaehler, j);
    }
    for (std::int32_t i = 1; i <= k1; ++i) {
        schritt(glied, exponent, ++zaehler, ++nenner);
    }
    for (std::int32_t n = 1; n <= endn; ++n) {
        schritt(glied, exponent, ++zaehler, ++nenner);
    }
    return glied + exponent;
}

std::int32_t endindex(std::int32_t k1, std::int32_t k2)
{
    rechenzustand.k1 = k1;
    rechenzustand.k2 = k2;
    rechnen();
    return rechenzustand.n;
}

void rechnenlauf(benchmark::State& state)
{
    const auto k1 = static_cast<std::int32_t>(state.range(0));
    const auto k2 = static_cast<std::int32_t>(state.range(1));
    nachrichtenverarbeitung = nullptr;
    for (auto _ : state) {
        rechenzustand.k1 = k1;
        rechenzustand.k2 = k2;
        rechnen();
        benchmark::DoNotOptimize(rechenzustand.summe);
    }
    state.counters["n"] = rechenzustand.n;
}

void blankerlauf(benchmark::State& state)
{
    const auto k1 = static_cast<std::int32_t>(state.range(0));
    const auto k2 = static_cast<std::int32_t>(state.range(1));
    const std::int32_t endn = endindex(k1, k2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(blankeschleife(k1, k2, endn));
    }
    state.counters["n"] = endn;
}

void groessteZaehlwerte(benchmark::internal::Benchmark* b)
{
    b->Args({10'000'000, 10'000'000})->Args({10'000'000, 0})->Args({0, 10'000'000});
    b->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

BENCHMARK(rechnenlauf)->Apply(groessteZaehlwerte);
BENCHMARK(blankerlauf)->Apply(groessteZaehlwerte);

BENCHMARK_MAIN();
