// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A table's whole rows on one core, as a worker of plenvokat-rechnen computes them:
// blockrechnen on the blocks the table's core cut, every default column, the CSV text
// written to /dev/null. The series one row at a time ("einzeln") against the lanes of
// every instruction set this processor runs, for counts evenly drawn up to 100, 1000
// and 10^5. Beside them the parts of a row: the accurate columns alone
// (statistik::wahrscheinlichkeiten) and the series alone in the best lanes.
#include "ergebnis.h"
#include "rechenzustand.h"
#include "stapel.h"
#include "statistik.h"
#include "tabellenkern.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plenvokat;
using namespace plenvokat::rechner;

class Sammler : public Blockziel {
public:
    bool block(Zeilenblock& b) override
    {
        bloecke.emplace_back();
        std::swap(bloecke.back(), b);
        return true;
    }
    std::vector<Zeilenblock> bloecke;
};

struct Tabelle {
    std::vector<Zeilenblock> bloecke;
    std::vector<Zaehlpaar> paare;
    double zeilen = 0.0;
    double schritte = 0.0;  // factor steps of all series, one division each
};

// Counts drawn evenly from 0 to oben, read by the table's core into its blocks; fewer
// rows for the long ones.
const Tabelle& tabelle(std::int32_t oben)
{
    static std::vector<std::pair<std::int32_t, Tabelle>> vorrat;
    for (const auto& [o, t] : vorrat) {
        if (o == oben) {
            return t;
        }
    }
    Tabelle t;
    const std::size_t zeilen = oben > 10'000 ? 1024 : 16384;
    std::mt19937_64 zufall(static_cast<std::uint64_t>(oben));
    std::uniform_int_distribution<std::int32_t> zahl(0, oben);
    std::string text = "k1,k2\n";
    for (std::size_t i = 0; i < zeilen; ++i) {
        const Zaehlpaar p{zahl(zufall), zahl(zufall)};
        t.paare.push_back(p);
        Rechenzustand z;
        z.k1 = p.k1;
        z.k2 = p.k2;
        rechnen(z);
        t.schritte += static_cast<double>(p.k1) + static_cast<double>(p.k2) + static_cast<double>(z.n);
        text += std::to_string(p.k1) + "," + std::to_string(p.k2) + "\n";
    }
    Sammler sammler;
    Tabellenkern kern(sammler, Rechenweise{});
    kern.stueck(text);
    kern.ende();
    t.bloecke = std::move(sammler.bloecke);
    t.zeilen = static_cast<double>(zeilen);
    vorrat.emplace_back(oben, std::move(t));
    return vorrat.back().second;
}

void zaehlen(benchmark::State& state, const Tabelle& t)
{
    state.counters["Zeilen/s"] =
        benchmark::Counter(t.zeilen * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Zeilen/Block"] = t.zeilen / static_cast<double>(t.bloecke.size());
    state.counters["Schritte/Zeile"] = t.schritte / t.zeilen;
}

void ganzzeile(benchmark::State& state, std::int64_t ziel)
{
    const Tabelle& t = tabelle(static_cast<std::int32_t>(state.range(0)));
    const int nichts = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const Rechenweise weise{};
    Rechenplatz platz;
    Blockergebnis aus;
    stapelzielsetzen(ziel);
    for (auto _ : state) {
        for (const Zeilenblock& b : t.bloecke) {
            aus.leeren();
            blockrechnen(weise, b, platz, aus);
            benchmark::DoNotOptimize(::write(nichts, aus.ausgabe.data(), aus.ausgabe.size()));
        }
    }
    stapelzielsetzen(0);
    ::close(nichts);
    zaehlen(state, t);
}

// The accurate columns of every row, alone.
void genau(benchmark::State& state)
{
    const Tabelle& t = tabelle(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        for (const Zaehlpaar p : t.paare) {
            benchmark::DoNotOptimize(statistik::wahrscheinlichkeiten({p.k1, p.k2}));
        }
    }
    zaehlen(state, t);
}

// The series of every row alone, in the best lanes, block by block as blockrechnen
// hands them over.
void reihe(benchmark::State& state)
{
    const Tabelle& t = tabelle(static_cast<std::int32_t>(state.range(0)));
    std::vector<Reihenergebnis> ergebnisse(t.paare.size());
    std::vector<std::pair<std::size_t, std::size_t>> stuecke;
    std::size_t anfang = 0;
    for (const Zeilenblock& b : t.bloecke) {
        stuecke.emplace_back(anfang, b.belegt);
        anfang += b.belegt;
    }
    for (auto _ : state) {
        for (const auto& [von, anzahl] : stuecke) {
            stapelrechnen(std::span(t.paare).subspan(von, anzahl), std::span(ergebnisse).subspan(von, anzahl));
        }
        benchmark::DoNotOptimize(ergebnisse.data());
        benchmark::ClobberMemory();
    }
    zaehlen(state, t);
}

void anmelden()
{
    const std::vector<std::int64_t> obergrenzen{100, 1000, 100'000};
    auto mitgrenzen = [&obergrenzen](benchmark::internal::Benchmark* b) {
        for (const std::int64_t o : obergrenzen) {
            b->Arg(o);
        }
        b->Unit(benchmark::kMillisecond);
    };
    for (const std::int64_t ziel : stapelziele()) {
        stapelzielsetzen(ziel);
        const std::string name = "zeile/" + std::string(stapelzielname());
        stapelzielsetzen(0);
        mitgrenzen(benchmark::RegisterBenchmark(name.c_str(), ganzzeile, ziel));
    }
    mitgrenzen(benchmark::RegisterBenchmark("teil/genau", genau));
    mitgrenzen(benchmark::RegisterBenchmark("teil/reihe", reihe));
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
