// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window during its longest calculation: a click against rechnen alone, side by
// side; how soon the caption "in Arbeit" is painted; how soon a key pressed meanwhile
// shows in the focused field (sent through the X server on xcb, posted from another
// thread elsewhere); and the most steps between two event-processing calls.
#include "anwendung.h"
#include "fensterzustand.h"
#include "tform1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "xtaste.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace plenvokat;
using Uhr = std::chrono::steady_clock;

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

TForm1* form = nullptr;  // made in main, on screen, before the first benchmark

TForm1* fenster()
{
    return form;
}

double millisekunden(Uhr::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double sekunden(auto&& lauf)
{
    const auto anfang = Uhr::now();
    lauf();
    return std::chrono::duration<double>(Uhr::now() - anfang).count();
}

void zaehlwerteeingeben(TForm1* form, benchmark::State& state)
{
    form->Editk1->setText(QString::number(state.range(0)));
    form->Editk2->setText(QString::number(state.range(1)));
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

// Notes when the button is first painted with the caption "in Arbeit".
class Malbeobachter : public QObject {
public:
    Uhr::time_point gemalt{};
    bool eventFilter(QObject* empfaenger, QEvent* ereignis) override
    {
        auto* knopf = static_cast<TButton*>(empfaenger);
        if (ereignis->type() == QEvent::Paint && gemalt == Uhr::time_point{} && knopf->caption() == u"in Arbeit") {
            gemalt = Uhr::now();
        }
        return false;
    }
};

// Both in turn within each iteration; the time reported is the click's. The click
// is the button's own: a synthesized mouse event would be delivered synchronously,
// and Qt holds back further window-system events until it returns.
void klicknebenrechnen(benchmark::State& state)
{
    TForm1* form = fenster();
    Malbeobachter beobachter;
    form->Buttonrechnen->installEventFilter(&beobachter);
    groesstesluecke = 0;
    double klickzeit = 1e300;  // the fastest of each, as others' work disturbs them least
    double rechenzeit = 1e300;
    double malen = 0.0;
    for (auto _ : state) {
        nachrichtenverarbeitung = nullptr;
        rechenzeit = std::min(rechenzeit, sekunden([&] {
            rechenzustand.k1 = static_cast<std::int32_t>(state.range(0));
            rechenzustand.k2 = static_cast<std::int32_t>(state.range(1));
            rechnen();
        }));
        nachrichtenverarbeitung = zaehlendeverarbeitung;
        zaehlwerteeingeben(form, state);
        QApplication::processEvents();
        beobachter.gemalt = {};
        letzterstand = 0;
        const auto anfang = Uhr::now();
        form->Buttonrechnen->click();
        const double k = std::chrono::duration<double>(Uhr::now() - anfang).count();
        groesstesluecke = std::max(groesstesluecke, schritte() - letzterstand);
        malen = std::max(malen, beobachter.gemalt == Uhr::time_point{} ? 1e9 : millisekunden(beobachter.gemalt - anfang));  // never painted: far off
        klickzeit = std::min(klickzeit, k);
        state.SetIterationTime(k);
    }
    nachrichtenverarbeitung = nullptr;
    form->Buttonrechnen->removeEventFilter(&beobachter);
    state.counters["gegen_rechnen"] = klickzeit / rechenzeit;  // target: at most 1.03
    state.counters["in_arbeit_gemalt_ms"] = malen;              // the worst; target: under 20
    state.counters["steps_between_yields"] = static_cast<double>(groesstesluecke);
}

// Presses '1' every abstand: through the X server when there is one, else by posting
// events made beforehand (made here, on the window's thread). The times they were sent.
void tastensenden(std::chrono::milliseconds abstand, Xtaste* taste, QWidget* feld,
                  std::vector<std::pair<QKeyEvent*, QKeyEvent*>>& ereignisse, std::vector<Uhr::time_point>& gesendet)
{
    for (std::size_t i = 0; i < gesendet.size(); ++i) {
        std::this_thread::sleep_for(abstand);
        gesendet[i] = Uhr::now();
        if (taste != nullptr) {
            xtastedruecken(taste);
        } else {
            QCoreApplication::postEvent(feld, ereignisse[i].first);
            QCoreApplication::postEvent(feld, ereignisse[i].second);
        }
    }
}

// Ten presses during each calculation, 15 ms apart, so that all fall within it.
void tastendruck(benchmark::State& state)
{
    constexpr std::size_t jeklick = 10;
    TForm1* form = fenster();
    nachrichtenverarbeitung = nachrichtenverarbeiten;
    std::vector<double> verzoegerungen;
    Xtaste* taste = QGuiApplication::platformName() == u"xcb" ? xtasteoeffnen() : nullptr;
    if (taste != nullptr) {
        xtastefokus(taste, form->winId());
    }
    // The first key of a process sets up keymap and glyphs, whatever else runs: once before.
    form->Editk1->setFocus(Qt::OtherFocusReason);
    if (taste != nullptr) {
        xtastedruecken(taste);
    } else {
        QTest::keyClick(form->Editk1, Qt::Key_1);
    }
    QTest::qWait(100);
    for (auto _ : state) {
        zaehlwerteeingeben(form, state);
        form->Editk1->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        std::vector<std::pair<QKeyEvent*, QKeyEvent*>> ereignisse;
        for (std::size_t i = 0; taste == nullptr && i < jeklick; ++i) {
            ereignisse.emplace_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        }
        std::vector<Uhr::time_point> gesendet(jeklick);
        std::vector<Uhr::time_point> angekommen;
        const auto verbindung =
            QObject::connect(form->Editk1, &QLineEdit::textChanged, [&] { angekommen.push_back(Uhr::now()); });
        std::thread sender(tastensenden, std::chrono::milliseconds(15), taste, form->Editk1, std::ref(ereignisse),
                           std::ref(gesendet));
        form->Buttonrechnen->click();
        sender.join();
        const auto frist = Uhr::now() + std::chrono::seconds(5);
        while (angekommen.size() < jeklick && Uhr::now() < frist) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QObject::disconnect(verbindung);
        if (angekommen.size() < jeklick) {
            state.SkipWithError("key presses did not arrive: does the window have the keyboard focus?");
            break;
        }
        for (std::size_t i = 0; i < jeklick; ++i) {
            verzoegerungen.push_back(millisekunden(angekommen[i] - gesendet[i]));
        }
    }
    xtasteschliessen(taste);
    nachrichtenverarbeitung = nullptr;
    std::sort(verzoegerungen.begin(), verzoegerungen.end());
    state.counters["tasten"] = static_cast<double>(verzoegerungen.size());
    state.counters["median_ms"] = verzoegerungen.empty() ? 0.0 : verzoegerungen[verzoegerungen.size() / 2];  // target: under 20
    state.counters["schlimmste_ms"] = verzoegerungen.empty() ? 0.0 : verzoegerungen.back();                 // target: under 20
}

void groessteZaehlwerte(benchmark::internal::Benchmark* b)
{
    b->Args({10'000'000, 10'000'000})->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

BENCHMARK(rechnenallein)->Apply(groessteZaehlwerte);
BENCHMARK(klicknebenrechnen)->Args({10'000'000, 10'000'000})->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseManualTime();
BENCHMARK(tastendruck)->Args({10'000'000, 10'000'000})->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // As the program sets up the platform (hauptblock).
    plattformeinstellen();
    int qtargc = 1;
    QApplication anwendung(qtargc, argv);
    TForm1 fensterobjekt;
    fensterobjekt.show();
    fensterobjekt.activateWindow();
    if (!QTest::qWaitForWindowActive(&fensterobjekt)) {
        std::fputs("the window did not become active\n", stderr);
        return 1;
    }
    form = &fensterobjekt;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
