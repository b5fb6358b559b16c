// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table's series one row at a time (rechnen) against the rows in lanes
// (stapelrechnen, every instruction set this processor runs), on one thread, for counts
// up to 100, 1000 and 10^5; and the divisions such a step needs, independent of each
// other (the bound of the lanes) and in a dependent chain (the bound of one row).
#include "rechenzustand.h"
#include "stapel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace plenvokat;

struct Tabelle {
    std::vector<Zaehlpaar> paare;
    double schritte = 0.0;  // factor steps of all rows, one division each
};

// Counts drawn evenly from 0 to oben; fewer rows for the long ones.
const Tabelle& tabelle(std::int32_t oben)
{
    static std::vector<std::pair<std::int32_t, Tabelle>> vorrat;
    for (const auto& [o, t] : vorrat) {
        if (o == oben) {
            return t;
        }
    }
    Tabelle t;
    const std::size_t zeilen = oben > 10'000 ? 256 : 4096;
    std::mt19937_64 zufall(static_cast<std::uint64_t>(oben));
    std::uniform_int_distribution<std::int32_t> zahl(0, oben);
    for (std::size_t i = 0; i < zeilen; ++i) {
        const Zaehlpaar p{zahl(zufall), zahl(zufall)};
        t.paare.push_back(p);
        Rechenzustand z;
        z.k1 = p.k1;
        z.k2 = p.k2;
        rechnen(z);
        t.schritte += static_cast<double>(p.k1) + static_cast<double>(p.k2) + static_cast<double>(z.n);
    }
    vorrat.emplace_back(oben, std::move(t));
    return vorrat.back().second;
}

void zaehlen(benchmark::State& state, const Tabelle& t)
{
    const auto zeilen = static_cast<double>(t.paare.size()) * static_cast<double>(state.iterations());
    state.counters["Zeilen/s"] = benchmark::Counter(zeilen, benchmark::Counter::kIsRate);
    state.counters["Schritte/s"] =
        benchmark::Counter(t.schritte * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Schritte/Zeile"] = t.schritte / static_cast<double>(t.paare.size());
}

void einzeln(benchmark::State& state)
{
    const Tabelle& t = tabelle(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        for (const Zaehlpaar p : t.paare) {
            Rechenzustand z;
            z.k1 = p.k1;
            z.k2 = p.k2;
            rechnen(z);
            benchmark::DoNotOptimize(z.summe);
        }
    }
    zaehlen(state, t);
}

void inbahnen(benchmark::State& state, std::int64_t ziel)
{
    const Tabelle& t = tabelle(static_cast<std::int32_t>(state.range(0)));
    std::vector<Reihenergebnis> ergebnisse(t.paare.size());
    stapelzielsetzen(ziel);
    for (auto _ : state) {
        stapelrechnen(t.paare, ergebnisse);
        benchmark::DoNotOptimize(ergebnisse.data());
        benchmark::ClobberMemory();
    }
    stapelzielsetzen(0);
    zaehlen(state, t);
}

// Divisions as a step has them: (z * g) / d, z and d slightly above 1 so that g stays
// a normal double. Eight independent chains of lanes of width B, or one chain.
// A vector of B doubles; the attribute needs a type that does not depend on B.
template <std::size_t B>
struct Vektor;
template <>
struct Vektor<1> {
    using V = double;
};
template <>
struct Vektor<2> {
    using V = double __attribute__((vector_size(16)));
};
template <>
struct Vektor<4> {
    using V = double __attribute__((vector_size(32)));
};
template <>
struct Vektor<8> {
    using V = double __attribute__((vector_size(64)));
};

template <std::size_t B, std::size_t ketten>
struct Teilung {
    using V = typename Vektor<B>::V;

    // Inlined, so that it takes the instruction set of its caller.
    __attribute__((always_inline)) static inline double lauf(std::int64_t schritte, double z, double d)
    {
        V g[ketten];
        for (std::size_t k = 0; k < ketten; ++k) {
            g[k] = V{} + (0.25 + static_cast<double>(k));
        }
        const V zv = V{} + z;
        const V dv = V{} + d;
        for (std::int64_t i = 0; i < schritte; ++i) {
            for (std::size_t k = 0; k < ketten; ++k) {
                g[k] = (zv * g[k]) / dv;
            }
        }
        double s = 0.0;
        for (std::size_t k = 0; k < ketten; ++k) {
            if constexpr (B == 1) {
                s += g[k];
            } else {
                s += g[k][0];
            }
        }
        return s;
    }
};

template <class T, std::size_t B, std::size_t ketten>
void teilung(benchmark::State& state)
{
    constexpr std::int64_t schritte = 1'000'000;
    double z = 1.0000001;
    double d = 1.0000002;
    for (auto _ : state) {
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(T::lauf(schritte, z, d));
    }
    state.counters["Teilungen/s"] = benchmark::Counter(
        static_cast<double>(schritte * static_cast<std::int64_t>(B * ketten)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

#if defined(__x86_64__)
struct Avx2 {
    __attribute__((target("avx2"))) static double lauf(std::int64_t schritte, double z, double d)
    {
        return Teilung<4, 8>::lauf(schritte, z, d);
    }
};
struct Avx512 {
    __attribute__((target("avx512f"))) static double lauf(std::int64_t schritte, double z, double d)
    {
        return Teilung<8, 8>::lauf(schritte, z, d);
    }
};
#endif

void anmelden()
{
    const std::vector<std::int64_t> obergrenzen{100, 1000, 100'000};
    auto* b = benchmark::RegisterBenchmark("einzeln", einzeln);
    for (const std::int64_t o : obergrenzen) {
        b->Arg(o);
    }
    b->Unit(benchmark::kMillisecond);
    for (const std::int64_t ziel : stapelziele()) {
        stapelzielsetzen(ziel);
        const std::string name = "bahnen/" + std::string(stapelzielname());
        stapelzielsetzen(0);
        auto* s = benchmark::RegisterBenchmark(name.c_str(), inbahnen, ziel);
        for (const std::int64_t o : obergrenzen) {
            s->Arg(o);
        }
        s->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("teilung/kette/skalar", teilung<Teilung<1, 1>, 1, 1>);
    benchmark::RegisterBenchmark("teilung/unabhaengig/skalar", teilung<Teilung<1, 8>, 1, 8>);
    benchmark::RegisterBenchmark("teilung/unabhaengig/sse2", teilung<Teilung<2, 8>, 2, 8>);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        benchmark::RegisterBenchmark("teilung/unabhaengig/avx2", teilung<Avx2, 4, 8>);
    }
    if (__builtin_cpu_supports("avx512f")) {
        benchmark::RegisterBenchmark("teilung/unabhaengig/avx512", teilung<Avx512, 8, 8>);
    }
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    anmelden();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
