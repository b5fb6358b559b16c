// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A click on the calculate button with the window's event processing bound,
// against rechnen alone; and the most steps between two event-processing calls.
#include "anwendung.h"
#include "rechenzustand.h"
#include "tform1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

using namespace plenvokat;

std::int64_t letzterstand = 0;
std::int64_t groesstesluecke = 0;

// Steps done so far in this run: both count phases and the series terms.
std::int64_t schritte()
{
    return std::int64_t{rechenzustand.j} + rechenzustand.i + rechenzustand.n + 1;
}

void zaehlendeverarbeitung()
{
    const std::int64_t jetzt = schritte();
    groesstesluecke = std::max(groesstesluecke, jetzt - letzterstand);
    letzterstand = jetzt;
    nachrichtenverarbeiten();
}

TForm1* fenster()
{
    static std::unique_ptr<TForm1> form = [] {
        auto f = std::make_unique<TForm1>();
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return form.get();
}

void rechnenallein(benchmark::State& state)
{
    nachrichtenverarbeitung = nullptr;
    for (auto _ : state) {
        rechenzustand.k1 = static_cast<std::int32_t>(state.range(0));
        rechenzustand.k2 = static_cast<std::int32_t>(state.range(1));
        rechnen();
        benchmark::DoNotOptimize(rechenzustand.summe);
    }
}

void klick(benchmark::State& state)
{
    TForm1* form = fenster();
    nachrichtenverarbeitung = zaehlendeverarbeitung;
    groesstesluecke = 0;
    for (auto _ : state) {
        form->Editk1->setText(QString::number(state.range(0)));
        form->Editk2->setText(QString::number(state.range(1)));
        letzterstand = 0;
        QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
        const std::int64_t rest = schritte() - letzterstand;
        groesstesluecke = std::max(groesstesluecke, rest);
    }
    nachrichtenverarbeitung = nullptr;
    state.counters["steps_between_yields"] = static_cast<double>(groesstesluecke);
}

void groessteZaehlwerte(benchmark::internal::Benchmark* b)
{
    b->Args({10'000'000, 10'000'000})->Args({1234, 5678})->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

BENCHMARK(rechnenallein)->Apply(groessteZaehlwerte);
BENCHMARK(klick)->Apply(groessteZaehlwerte);

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int qtargc = 1;
    QApplication anwendung(qtargc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
