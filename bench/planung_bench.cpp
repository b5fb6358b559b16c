// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one counting-time plan and of one exact power, at rates around 10 per
// minute and times around 10 minutes, against the page's budget of 50 ms for a plan.
// Each run also says what share of the machine's CPU time its hypervisor took (steal).
#include "planung.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <utility>

namespace {

using namespace plenvokat::statistik;

// All CPU time and the stolen part, from the first line of /proc/stat.
std::pair<double, double> prozessorzeiten()
{
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) {
        return {0.0, 0.0};
    }
    std::array<unsigned long long, 8> w{};
    const int gelesen =
        std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
    std::fclose(f);
    if (gelesen != 8) {
        return {0.0, 0.0};
    }
    const double summe = std::accumulate(w.begin(), w.end(), 0.0,
                                         [](double s, unsigned long long x) { return s + static_cast<double>(x); });
    return {summe, static_cast<double>(w[7])};
}

struct Fall {
    double r1, r2, zeit1;
};

// range(0): the case: equal times at 10 and 13 per minute (15.8 min), at 10 and 14
// (about 9 min), and with t1 fixed at 10 min and at 60 min.
constexpr std::array<Fall, 4> faelle{{{10.0, 13.0, 0.0}, {10.0, 14.0, 0.0}, {10.0, 14.0, 10.0}, {2.0, 3.0, 60.0}}};

void plan(benchmark::State& state)
{
    const Fall f = faelle[static_cast<std::size_t>(state.range(0))];
    Planvorgaben v;
    v.zeit1 = f.zeit1;
    const auto [gesamt0, gestohlen0] = prozessorzeiten();
    const auto anfang = std::chrono::steady_clock::now();
    double zeit = 0.0;
    for (auto _ : state) {
        const Plan p = planen(f.r1, f.r2, v);
        zeit = p.zeit2;
        benchmark::DoNotOptimize(p);
    }
    const std::chrono::duration<double, std::milli> dauer = std::chrono::steady_clock::now() - anfang;
    const auto [gesamt1, gestohlen1] = prozessorzeiten();
    state.counters["zeit2"] = zeit;
    // One plan's wall time as a share of the 50 ms budget.
    state.counters["budget_prozent"] = 100.0 * dauer.count() / static_cast<double>(state.iterations()) / 50.0;
    state.counters["steal_prozent"] = gesamt1 > gesamt0 ? 100.0 * (gestohlen1 - gestohlen0) / (gesamt1 - gesamt0) : 0.0;
}
BENCHMARK(plan)->ArgName("fall")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One exact power at 10 and 13 per minute, both counted 10 minutes (230 counts expected).
// cppcheck-suppress constParameterCallback
void macht_einmal(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(macht(Regel::wahrscheinlichkeit, 0.05, 10.0, 10.0, 10.0, 13.0));
    }
}
BENCHMARK(macht_einmal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
