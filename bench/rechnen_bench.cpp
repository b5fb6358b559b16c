// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rechnen against bare loops of the same factor steps and range extensions, side by
// side for the largest counts: the loop as the engine computes each factor,
// (zaehler * glied) / (2 * divisor), and the older form ((zaehler * glied) * 0.5) / divisor.
#include "rechenzustand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace plenvokat;

// A deliberate copy of the engine's range extension: the bare loops must not call
// the engine. schleifenwieengine() checks at start that they still agree with it.
inline void erweitern(double& glied, std::int32_t& exponent)
{
    if (glied > bereichsoben) {
        glied *= bereichsunten;
        ++exponent;
    } else if (glied < bereichsunten) {
        glied *= bereichsoben;
        --exponent;
    }
}

struct Einfach {
    static double faktor(double glied, std::int32_t zaehler, std::int32_t divisor)
    {
        return (static_cast<double>(zaehler) * glied) / (2.0 * static_cast<double>(divisor));
    }
};

struct Alt {
    static double faktor(double glied, std::int32_t zaehler, std::int32_t divisor)
    {
        return ((static_cast<double>(zaehler) * glied) * 0.5) / static_cast<double>(divisor);
    }
};

// The factor steps alone: k2 phase, k1 phase, series up to the final index.
// The counts pass through DoNotOptimize, so that the compiler cannot compute the
// loop once and keep its value.
template <class Form>
inline void schleife(std::int32_t k1, std::int32_t k2, std::int32_t endn, double& glied, std::int32_t& exponent)
{
    benchmark::DoNotOptimize(k1);
    benchmark::DoNotOptimize(k2);
    benchmark::DoNotOptimize(endn);
    glied = 0.25;
    exponent = 0;
    std::int32_t zaehler = 1;
    std::int32_t nenner = 1;
    for (std::int32_t j = 1; j <= k2; ++j) {
        glied = Form::faktor(glied, ++zaehler, j);
        erweitern(glied, exponent);
    }
    for (std::int32_t i = 1; i <= k1; ++i) {
        glied = Form::faktor(glied, ++zaehler, ++nenner);
        erweitern(glied, exponent);
    }
    for (std::int32_t n = 1; n <= endn; ++n) {
        glied = Form::faktor(glied, ++zaehler, ++nenner);
        erweitern(glied, exponent);
    }
}

template <class Form>
double blankeschleife(std::int32_t k1, std::int32_t k2, std::int32_t endn)
{
    double glied = 0.0;
    std::int32_t exponent = 0;
    schleife<Form>(k1, k2, endn, glied, exponent);
    return glied + exponent;
}

// The loops copy the engine's steps; a change there must not leave them measuring
// something else. Both forms must end on the engine's term and range exponent, bit for
// bit, on counts that extend the range both ways.
template <class Form>
bool wieengine(std::int32_t k1, std::int32_t k2)
{
    Rechenzustand z;
    z.k1 = k1;
    z.k2 = k2;
    rechnen(z);
    double glied = 0.0;
    std::int32_t exponent = 0;
    schleife<Form>(k1, k2, z.n, glied, exponent);
    return std::bit_cast<std::uint64_t>(glied) == std::bit_cast<std::uint64_t>(z.glied) &&
           exponent == z.bereichsexponent;
}

bool schleifenwieengine()
{
    // The long ones tell apart a step rounded once differently, as glied / 1e100 would.
    constexpr std::array<std::array<std::int32_t, 2>, 8> paare = {
        {{0, 0}, {5, 10}, {2000, 0}, {0, 2000}, {3000, 2500}, {200'000, 30'000}, {1'000'000, 0}, {0, 1'000'000}}};
    return std::all_of(paare.begin(), paare.end(), [](const auto& p) {
        return wieengine<Einfach>(p[0], p[1]) && wieengine<Alt>(p[0], p[1]);
    });
}

std::int32_t endindex(std::int32_t k1, std::int32_t k2)
{
    Rechenzustand z;
    z.k1 = k1;
    z.k2 = k2;
    rechnen(z, nullptr);
    return z.n;
}

double sekunden(auto&& lauf)
{
    const auto anfang = std::chrono::steady_clock::now();
    lauf();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
}

void rechnenlauf(benchmark::State& state)
{
    const auto k1 = static_cast<std::int32_t>(state.range(0));
    const auto k2 = static_cast<std::int32_t>(state.range(1));
    Rechenzustand z;
    for (auto _ : state) {
        z.k1 = k1;
        z.k2 = k2;
        rechnen(z, nullptr);
        benchmark::DoNotOptimize(z.summe);
    }
    state.counters["n"] = z.n;
}

template <class Form>
void blankerlauf(benchmark::State& state)
{
    const auto k1 = static_cast<std::int32_t>(state.range(0));
    const auto k2 = static_cast<std::int32_t>(state.range(1));
    const std::int32_t endn = endindex(k1, k2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(blankeschleife<Form>(k1, k2, endn));
    }
    state.counters["n"] = endn;
}

// The three in turn within each iteration, so that a busy machine slows all alike;
// the ratios are of the fastest runs, which others' work disturbs least. The time
// reported is rechnen's.
void nebeneinander(benchmark::State& state)
{
    const auto k1 = static_cast<std::int32_t>(state.range(0));
    const auto k2 = static_cast<std::int32_t>(state.range(1));
    const std::int32_t endn = endindex(k1, k2);
    Rechenzustand z;
    double rechnenzeit = 1e300;
    double einfachzeit = 1e300;
    double altzeit = 1e300;
    for (auto _ : state) {
        const double r = sekunden([&] {
            z.k1 = k1;
            z.k2 = k2;
            rechnen(z, nullptr);
            benchmark::DoNotOptimize(z.summe);
        });
        einfachzeit = std::min(einfachzeit, sekunden([&] { benchmark::DoNotOptimize(blankeschleife<Einfach>(k1, k2, endn)); }));
        altzeit = std::min(altzeit, sekunden([&] { benchmark::DoNotOptimize(blankeschleife<Alt>(k1, k2, endn)); }));
        rechnenzeit = std::min(rechnenzeit, r);
        state.SetIterationTime(r);
    }
    state.counters["gegen_schleife"] = rechnenzeit / einfachzeit;  // target: at most 1.03
    state.counters["gegen_alte_schleife"] = rechnenzeit / altzeit;
    state.counters["alte_gegen_neue"] = altzeit / einfachzeit;
}

void groessteZaehlwerte(benchmark::internal::Benchmark* b)
{
    b->Args({10'000'000, 10'000'000})->Args({10'000'000, 0})->Args({0, 10'000'000});
    b->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

BENCHMARK(nebeneinander)->Apply(groessteZaehlwerte)->UseManualTime();
BENCHMARK(rechnenlauf)->Apply(groessteZaehlwerte);
BENCHMARK(blankerlauf<Einfach>)->Apply(groessteZaehlwerte);
BENCHMARK(blankerlauf<Alt>)->Apply(groessteZaehlwerte);

int main(int argc, char** argv)
{
    if (!schleifenwieengine()) {
        std::fprintf(stderr, "the bare loops no longer compute what rechnen computes: update them\n");
        return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
